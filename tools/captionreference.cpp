// tessaly-caption-reference: draws the caption reference picture of the test
// CaptionReference (tests/support/captionscene.h) from one font file and writes it as PNG.
//
//   tessaly-caption-reference <font-file> <out.png>
//
// Run through scripts/make-caption-reference, which passes the shipped test font and
// writes tests/data/caption-reference.png.

#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include "core/fonttextrenderer.h"
#include "core/pngwriter.h"
#include "support/captionscene.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <font-file> <out.png>\n", argv[0]);
        return 2;
    }
    try {
        tessaly::FontTextRenderer renderer({argv[1]});
        const std::string png =
            tessaly::PngWriter::encode(tessaly::testing::drawCaptionScene(renderer));
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out << png;
        out.close();
        if (!out) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
