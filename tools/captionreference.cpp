// tessaly-caption-reference: draws the caption reference picture of the test
// CaptionReference (tests/support/captionscene.h) from one font file and writes it as PNG.
//
//   tessaly-caption-reference <font-file> <out.png>
//   tessaly-caption-reference --scripts <test-data-folder> <out.png>
//
// The second form draws the picture of other scripts (tests/support/scriptscene.h) from
// the font subsets of the test data folder. Run through scripts/make-caption-reference,
// which writes tests/data/caption-reference.png and tests/data/caption-scripts.png.

#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include "core/export/pngwriter.h"
#include "core/render/fonttextrenderer.h"
#include "support/captionscene.h"
#include "support/scriptscene.h"

int main(int argc, char** argv) {
    const bool scripts = argc == 4 && std::string(argv[1]) == "--scripts";
    if (argc != 3 && !scripts) {
        std::fprintf(stderr,
                     "usage: %s <font-file> <out.png>\n       %s --scripts <data> <out.png>\n",
                     argv[0], argv[0]);
        return 2;
    }
    const char* target = argv[argc - 1];
    try {
        std::string png;
        if (scripts) {
            tessaly::FontTextRenderer renderer(tessaly::testing::scriptSceneFonts(argv[2]));
            png = tessaly::PngWriter::encode(tessaly::testing::drawScriptScene(renderer));
        } else {
            tessaly::FontTextRenderer renderer({argv[1]});
            png = tessaly::PngWriter::encode(tessaly::testing::drawCaptionScene(renderer));
        }
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out << png;
        out.close();
        if (!out) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], target);
            return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}
