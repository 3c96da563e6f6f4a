// Export of a design: which pixels each picture holds, the file names, the files written
// and their order, and what a failure leaves behind.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <jerror.h>
#include <set>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "classicreference.h"
#include "core/export/bmpwriter.h"
#include "core/export/buttonexporter.h"
#include "core/export/exporterror.h"
#include "core/export/jpegwriter.h"
#include "core/render/bevelshader.h"
#include "core/render/buttonrenderer.h"
#include "core/render/renderstate.h"
#include "core/render/surface.h"
#include "core/sets/exportchoices.h"
#include "exportdecode.h"
#include "faketextrenderer.h"

#include "support/sampledesign.h"
#include "support/testfiles.h"

namespace tessaly {
namespace {

using testing::readAll;
using testing::writeRaw;

namespace fs = std::filesystem;
using testing::classicPixel;
using testing::FakeTextRenderer;

// A face colour no button pixel below has, so where it shows is unambiguous.
constexpr Rgb kFace{1, 2, 3};

// The three colour channels differ, so swapped red, green or blue would show up in a pixel
// comparison.
ButtonDesign plainDesign(uint32_t w, uint32_t h, int32_t depth) {
    // No caption: every pixel follows the bevel formulas.
    return testing::sampleDesign(w, h, depth, {200, 100, 50}, ButtonDesign().light, "");
}

// The caption is cleared because the known answers below are bare bevel and face values, which a
// caption line would overwrite.
ButtonDesign startupDesign() {
    ButtonDesign d = ButtonDesign::startup();
    d.buttontext.clear();
    return d;
}

// The window's export of a plain picture: the files its format's filter names, written.
ButtonExporter::Result exportAs(ButtonExporter& exporter, const ButtonDesign& design,
                                const Options& options, PictureFormat format,
                                const std::string& chosen,
                                const ButtonExporter::Hooks& hooks = {}) {
    // With exportpressed off, files() leaves the pressed name empty, and that empty path is how
    // exportFiles learns that one picture is wanted. The naming rule also replaces the extension,
    // so tests can pass a chosen name with the wrong one.
    const ExportChoices::Files files =
        ExportChoices::files(ExportChoices::pictureChoice(format), chosen, options.exportpressed);
    return exporter.exportFiles(design, options, format, files.picture, files.pressed, hooks);
}

// Which pressed column (e) or row (f) a picture's column or row x shows, 0 for none:
// the bitmap's rectangle starts one further left and up than the JPEG's.
int64_t pressedIndex(uint32_t extent, uint32_t x, PictureFormat format) {
    // The index falls as x rises, because the pressed button is the normal one mirrored. For
    // extent 80 a JPEG runs from 80 at x = 0 to 1 at x = 79, and a bitmap from 81 down to 2. For
    // extent 81 the JPEG runs from 80 to 0 and the bitmap from 81 to 1. PNG takes the bitmap's
    // branch.
    const bool even = extent % 2 == 0;
    if (format == PictureFormat::Jpeg) {
        return even ? int64_t(extent) - x : int64_t(extent) - 1 - x; // x = W - 1 (odd): 0
    }
    return even ? int64_t(extent) + 1 - x : int64_t(extent) - x;
}

// --- Pixels -----------------------------------------------------------------------------

struct PixelCase {
    uint32_t w, h;
    int32_t depth;
};

// Each size is combined with each format, 9 x 3 = 27 runs, because the pressed rectangle depends
// on both the parity of the size and the format.
class ExportPixels : public ::testing::TestWithParam<std::tuple<PixelCase, PictureFormat>> {};

TEST_P(ExportPixels, NormalAndPressedRectangles) {
    const auto [c, format] = GetParam();
    const ButtonDesign d = plainDesign(c.w, c.h, c.depth);
    FakeTextRenderer text;
    ButtonExporter exporter(text, kFace);
    const auto pictures = exporter.render(d, format, true);

    // The sizes are asserted first since the loops below read up to c.w and c.h; a smaller picture
    // must end the test here instead of being read past its end.
    ASSERT_EQ(pictures.normal.width, c.w);
    ASSERT_EQ(pictures.normal.height, c.h);
    ASSERT_EQ(pictures.pressed.width, c.w);
    ASSERT_EQ(pictures.pressed.height, c.h);
    for (uint32_t y = 0; y < c.h; ++y) {
        for (uint32_t x = 0; x < c.w; ++x) {
            // classicPixel counts columns and rows from 1, so picture pixel (0, 0) is compared
            // with the button's (1, 1).
            ASSERT_EQ(pictures.normal.pixel(x, y), classicPixel(d, x + 1, y + 1, false))
                << "normal " << x << "," << y;
            const int64_t e = pressedIndex(c.w, x, format);
            const int64_t f = pressedIndex(c.h, y, format);
            // Index 0 lies outside the button, where the window's face colour shows through. For
            // an 81 x 50 JPEG that is x = 80, where e = 80 - 80 = 0. An index of extent + 1, as in
            // an 80 wide bitmap at x = 0, is still a drawn pixel and is left to the formula.
            const Rgb expected = e == 0 || f == 0 ? kFace : classicPixel(d, e, f, true);
            ASSERT_EQ(pictures.pressed.pixel(x, y), expected) << "pressed " << x << "," << y;
        }
    }
}

// The first four sizes cover the four combinations of even and odd. 10 x 6 with depth 3 and 200 x
// 150 with depth 75 have a bevel of half the height, and 11 x 7 with depth 0 has none.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ExportPixels,
    ::testing::Combine(
        ::testing::Values(PixelCase{80, 50, 8}, PixelCase{81, 50, 8}, PixelCase{80, 51, 8},
                          PixelCase{81, 51, 8}, PixelCase{10, 6, 3}, PixelCase{11, 7, 0},
                          PixelCase{200, 150, 75},
                          // wider than the preview: must not be cropped
                          PixelCase{2000, 60, 20}, PixelCase{40, 400, 9}),
        ::testing::Values(PictureFormat::Jpeg, PictureFormat::Bitmap, PictureFormat::Png)));

// The window's way: render into the main window's client area and copy the rectangles
// from it. The export must hold the same pixels, caption included.
TEST(ExportPixels, SameAsCopiedFromTheWindow) {
    for (const auto& [w, h] :
         {std::pair{80u, 50u}, std::pair{81u, 51u}, std::pair{200u, 150u}, std::pair{11u, 10u}}) {
        ButtonDesign d = plainDesign(w, h, 4);
        d.buttontext = "Go";
        // The caption box is 6 x 8 so that it also fits the smallest button here, 11 x 10.
        d.textwidth = 6;
        d.textheight = 8;
        for (PictureFormat format : {PictureFormat::Jpeg, PictureFormat::Bitmap}) {
            FakeTextRenderer text;
            // The window is filled with the same colour the exporter gets below. Otherwise the
            // pressed JPEG of 81 x 51 or 11 x 10 would differ in its uncovered column or row.
            Surface window(Surface::kClientArea, kFace);
            RenderState state;
            ButtonRenderer renderer(d, state, window, text);
            // This reads the window as it is at the moment of the call, so each copy has to follow
            // its own drawing call directly. copyRect supplies the top left corner, and the extent
            // comes from w and h.
            auto copy = [&](bool pressed) {
                const Rect r = ButtonExporter::copyRect(w, h, format, pressed);
                Picture p(w, h);
                for (uint32_t y = 0; y < h; ++y) {
                    for (uint32_t x = 0; x < w; ++x) {
                        const Rgb c = window.pixel(r.left + int32_t(x), r.top + int32_t(y));
                        // A picture row holds three bytes per pixel in the order red, green, blue,
                        // so pixel x starts at byte 3x.
                        uint8_t* px = p.row(y) + x * 3;
                        px[0] = c.r;
                        px[1] = c.g;
                        px[2] = c.b;
                    }
                }
                return p;
            };
            // Both looks are painted on the same surface. If the normal picture were copied after
            // drawbuttonpressed, it would hold the pressed pixels.
            renderer.drawbutton(0);
            const Picture normal = copy(false);
            renderer.drawbuttonpressed();
            const Picture pressed = copy(true);

            ButtonExporter exporter(text, kFace);
            const auto pictures = exporter.render(d, format, true);
            EXPECT_EQ(pictures.normal, normal) << w << "x" << h;
            EXPECT_EQ(pictures.pressed, pressed) << w << "x" << h;
        }
    }
}

// These values are written out instead of taken from classicPixel, so they check the rendering
// independently of that reference.
TEST(ExportPixels, StartupDesignKnownAnswers) {
    FakeTextRenderer text;
    ButtonExporter exporter(text);
    const ButtonDesign d = startupDesign();
    auto grey = [](uint8_t v) { return Rgb{v, v, v}; };
    // Pixel (0, 0) is the button's column 1, row 1: the lit corner.
    for (PictureFormat format : {PictureFormat::Jpeg, PictureFormat::Bitmap}) {
        const auto p = exporter.render(d, format, true);
        EXPECT_EQ(p.normal.pixel(0, 0), grey(132));
        EXPECT_EQ(p.normal.pixel(79, 0), grey(58));
        // Button columns 1 to 9 of row 25, which is picture row 24. The grey climbs across the
        // left bevel from 132 to 211, and from column 8 on it is the flat 150 of the face.
        const uint8_t row25[] = {132, 145, 158, 172, 185, 198, 211, 150, 150};
        for (uint32_t x = 0; x < 9; ++x) {
            EXPECT_EQ(p.normal.pixel(x, 24), grey(row25[x])) << x;
        }
    }
    // Pressed row f = 25, e = 81 down to 72: the bitmap starts with the extra column
    // (e = 81) in its row 26; the JPEG starts at e = 80 in its row 25.
    const uint8_t pressedRow[] = {150, 139, 128, 116, 105, 94, 82, 71, 75, 75};
    const auto bmp = exporter.render(d, PictureFormat::Bitmap, true);
    const auto jpg = exporter.render(d, PictureFormat::Jpeg, true);
    // Both reads reach f = 25: the bitmap's 51 - 26 and the JPEG's 50 - 25. In the same way the
    // JPEG's column x matches the bitmap's column x + 1, so the loop ends at 9 to keep x + 1
    // inside the ten entries.
    for (uint32_t x = 0; x < 9; ++x) {
        EXPECT_EQ(bmp.pressed.pixel(x, 26), grey(pressedRow[x])) << x;
        EXPECT_EQ(jpg.pressed.pixel(x, 25), grey(pressedRow[x + 1])) << x;
    }
    // Even for an even size the two pressed pictures differ, since their rectangles are shifted by
    // one pixel against each other. The normal rectangle does not depend on the format.
    EXPECT_NE(bmp.pressed, jpg.pressed);
    EXPECT_EQ(bmp.normal, jpg.normal);
}

struct FaceCase {
    uint32_t w, h;
    bool faceColumn; // the pressed JPEG's last column is the face colour
    bool faceRow;    // its last row
};

class PressedFaceColour : public ::testing::TestWithParam<FaceCase> {};

// A JPEG's pressed rectangle reaches one pixel past the button along an odd extent, while the
// bitmap's stays on drawn pixels for both parities.
TEST_P(PressedFaceColour, OnlyTheJpegOfAnOddSizeShowsIt) {
    const FaceCase c = GetParam();
    const ButtonDesign d = plainDesign(c.w, c.h, 5);
    FakeTextRenderer text;
    ButtonExporter exporter(text, kFace);
    // Face pixels in the last column or row, its shared corner pixel left out.
    auto countFace = [](const Picture& p, bool column) {
        uint32_t n = 0;
        const uint32_t extent = column ? p.height : p.width;
        // Stopping one short keeps the column and row counts independent. For 81 x 50 the corner
        // belongs to the face column; counting it would give the last row 1 face pixel where 0 is
        // expected. The column count is then 49, which is c.h - 1.
        for (uint32_t i = 0; i + 1 < extent; ++i) {
            n += (column ? p.pixel(p.width - 1, i) : p.pixel(i, p.height - 1)) == kFace;
        }
        return n;
    };
    // The edge counts say nothing about the interior, so this scans the whole picture for a stray
    // face pixel.
    auto anyFace = [](const Picture& p) {
        for (uint32_t y = 0; y < p.height; ++y) {
            for (uint32_t x = 0; x < p.width; ++x) {
                if (p.pixel(x, y) == kFace) {
                    return true;
                }
            }
        }
        return false;
    };
    const auto jpg = exporter.render(d, PictureFormat::Jpeg, true);
    const auto bmp = exporter.render(d, PictureFormat::Bitmap, true);
    EXPECT_EQ(countFace(jpg.pressed, true), c.faceColumn ? c.h - 1 : 0);
    EXPECT_EQ(countFace(jpg.pressed, false), c.faceRow ? c.w - 1 : 0);
    // The corner left out by countFace is checked here. It shows the face colour as soon as one of
    // the two extents is odd.
    EXPECT_EQ(jpg.pressed.pixel(c.w - 1, c.h - 1) == kFace, c.faceColumn || c.faceRow);
    EXPECT_EQ(anyFace(jpg.pressed), c.faceColumn || c.faceRow);
    EXPECT_FALSE(anyFace(bmp.pressed));
    EXPECT_FALSE(anyFace(bmp.normal));
    EXPECT_FALSE(anyFace(jpg.normal));
}

INSTANTIATE_TEST_SUITE_P(Parity, PressedFaceColour,
                         ::testing::Values(FaceCase{80, 50, false, false},
                                           FaceCase{81, 50, true, false},
                                           FaceCase{80, 51, false, true},
                                           FaceCase{81, 51, true, true}));

TEST(ExportPixels, CaptionIsPartOfBothPictures) {
    ButtonDesign d = plainDesign(80, 50, 8);
    d.buttontext = "text";
    // White is used because its halved channel, 127.5, is a tie: rounding to even gives 128, while
    // truncation would give 127 and fail the check below.
    d.textred = d.textgreen = d.textblue = 255;
    FakeTextRenderer text; // paints a foreground line through the caption box
    ButtonExporter exporter(text, kFace);
    const auto p = exporter.render(d, PictureFormat::Bitmap, true);
    auto contains = [](const Picture& pic, Rgb colour) {
        for (uint32_t y = 0; y < pic.height; ++y) {
            for (uint32_t x = 0; x < pic.width; ++x) {
                if (pic.pixel(x, y) == colour) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_TRUE(contains(p.normal, Rgb{255, 255, 255}));
    EXPECT_TRUE(contains(p.pressed, Rgb{128, 128, 128})); // Round(127.5), pressed mode
    // Full white in the pressed picture would mean that the caption was drawn with the normal
    // colour, or that the normal picture was still showing underneath.
    EXPECT_FALSE(contains(p.pressed, Rgb{255, 255, 255}));
}

// Pressed rendering works with halved caption colours, as the test above shows. That change must
// stay inside the renderer, or a second export of the same design would come out darker.
TEST(ExportPixels, DesignLeftUnchanged) {
    ButtonDesign d = startupDesign();
    d.buttontext = "text";
    const ButtonDesign before = d;
    FakeTextRenderer text;
    ButtonExporter exporter(text);
    exporter.render(d, PictureFormat::Jpeg, true);
    EXPECT_EQ(d, before);
}

TEST(ExportPixels, SizeTooLargeToRenderIsRefused) {
    // This is 10,000,000,000 pixels. The count does not fit 32 bits, where it would wrap to
    // 1,410,065,408, so the size has to be judged in a wider type.
    const ButtonDesign d = plainDesign(100000, 100000, 8);
    FakeTextRenderer text;
    ButtonExporter exporter(text);
    try {
        exporter.render(d, PictureFormat::Bitmap, false);
        FAIL() << "a 100000 x 100000 surface was allocated";
    } catch (const ExportError& e) {
        EXPECT_STREQ(e.what(), "Zu wenig Arbeitsspeicher");
        // Memory failure is reported as an ExportError naming a picture, like a file or encoder
        // failure, so callers need a single catch.
        EXPECT_EQ(e.picture(), ExportError::Picture::Normal);
    }
}

// --- Names --------------------------------------------------------------------------------

struct NameCase {
    const char* chosen;
    const char* choice; ///< the export choice's name
    const char* exportName;
    const char* pressedName;
};

class ExportNames : public ::testing::TestWithParam<NameCase> {};

// The pressed name is the picture's name with "pressed" put in before the extension. Both are
// derived from the chosen name after its extension has been dealt with, so "ok.bmp" exported as
// jpg gives "ok.jpg" and "okpressed.jpg".
TEST_P(ExportNames, PictureAndPressedNameOfEachFilter) {
    const NameCase c = GetParam();
    const ExportChoices::Choice* choice = ExportChoices::named(c.choice);
    // An unknown name yields null, and the pointer is dereferenced below, so this has to be fatal.
    ASSERT_NE(choice, nullptr);
    const ExportChoices::Files files = ExportChoices::files(*choice, c.chosen, true);
    EXPECT_EQ(files.picture, c.exportName);
    EXPECT_EQ(files.pressed, c.pressedName);
    // The order counts: the picture comes before its pressed version, which is also the order of
    // writing.
    EXPECT_EQ(files.all, (std::vector<std::string>{c.exportName, c.pressedName}));
    // Without exportpressed only the picture is written.
    const ExportChoices::Files alone = ExportChoices::files(*choice, c.chosen, false);
    EXPECT_EQ(alone.all, std::vector<std::string>{c.exportName});
    EXPECT_EQ(alone.pressed, "");
}

// The jpg and bmp choices cut the name at its first dot, but look for that dot only after the last
// slash or backslash. "my.new.button.jpg" becomes "my.jpg", while the dot in "my.pics" or "dir.x"
// survives. Both separators count on any platform, even mixed in one path. An empty name is
// accepted and leaves just the extension.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExportNames,
    ::testing::Values(
        NameCase{"C:\\pics\\ok.bmp", "jpg", "C:\\pics\\ok.jpg", "C:\\pics\\okpressed.jpg"},
        NameCase{"C:\\pics\\ok.jpg", "bmp", "C:\\pics\\ok.bmp", "C:\\pics\\okpressed.bmp"},
        NameCase{"C:\\pics\\my.new.button.jpg", "jpg", "C:\\pics\\my.jpg",
                 "C:\\pics\\mypressed.jpg"},
        NameCase{"C:\\pics\\button", "jpg", "C:\\pics\\button.jpg", "C:\\pics\\buttonpressed.jpg"},
        NameCase{"C:\\my.pics\\button.jpg", "jpg", "C:\\my.pics\\button.jpg",
                 "C:\\my.pics\\buttonpressed.jpg"},
        NameCase{"C:\\my.pics\\button", "bmp", "C:\\my.pics\\button.bmp",
                 "C:\\my.pics\\buttonpressed.bmp"},
        NameCase{"/home/u/my.pics/button", "jpg", "/home/u/my.pics/button.jpg",
                 "/home/u/my.pics/buttonpressed.jpg"},
        NameCase{"/home/u/a.b/c.d.e", "bmp", "/home/u/a.b/c.bmp", "/home/u/a.b/cpressed.bmp"},
        NameCase{"mixed\\dir.x/name.y", "jpg", "mixed\\dir.x/name.jpg",
                 "mixed\\dir.x/namepressed.jpg"},
        NameCase{"dir.x\\name", "jpg", "dir.x\\name.jpg", "dir.x\\namepressed.jpg"},
        NameCase{"plain.txt", "bmp", "plain.bmp", "plainpressed.bmp"},
        NameCase{"", "jpg", ".jpg", "pressed.jpg"},
        // The PNG filters keep the whole name and replace only a picture extension.
        NameCase{"/home/u/my.new.button", "png", "/home/u/my.new.button.png",
                 "/home/u/my.new.buttonpressed.png"},
        NameCase{"/home/u/ok.JPG", "png", "/home/u/ok.png", "/home/u/okpressed.png"},
        NameCase{"/home/u/v1.2", "png-2x", "/home/u/v1.2.png", "/home/u/v1.2pressed.png"}));

// The whole name is kept, so "my.ui" becomes "my.ui.png" and not "my.png". The pressed name stays
// empty although true is passed.
TEST(ExportNames, ASetNamesEveryFileFromTheWholeName) {
    for (const char* name : {"sheet", "nine-slice"}) {
        const ExportChoices::Choice* choice = ExportChoices::named(name);
        ASSERT_NE(choice, nullptr);
        const ExportChoices::Files files = ExportChoices::files(*choice, "/p/my.ui", true);
        EXPECT_EQ(files.picture, "/p/my.ui.png");
        EXPECT_EQ(files.pressed, "") << "a set has no separate pressed picture";
        // The list must agree with SetExport's own path list, since that one is computed from the
        // finished picture name.
        EXPECT_EQ(files.all, SetExport::paths(ExportChoices::setRequest(*choice), "/p/my.ui.png"));
        EXPECT_GT(files.all.size(), 2u) << "the CSS and atlas come with the sheet";
    }
}

// However a choice writes its files, the first one is named by the rule its row declares.
TEST(ExportNames, EveryChoiceNamesItsPictureByItsOwnRule) {
    // Looping over the table means that a newly added choice is tested without a change here. The
    // dot in the folder "p.q" catches a rule that cuts at the first dot of the path instead of the
    // file name.
    for (const ExportChoices::Choice& choice : ExportChoices::all()) {
        // The first extension listed for a format is the one put on exported files. It already
        // contains its dot, so plain concatenation gives the name.
        const std::string extension = PictureFormats::of(choice.format).extensions.front();
        const std::string expected = choice.naming == ExportChoices::Naming::CutAtFirstDot
                                         ? "/p.q/my" + extension
                                         : "/p.q/my.new.button" + extension;
        EXPECT_EQ(ExportChoices::files(choice, "/p.q/my.new.button", false).picture, expected)
            << choice.name;
    }
}

TEST(ExportNames, StatusTexts) {
    const std::tuple<PictureFormat, bool, const char*> cases[] = {
        {PictureFormat::Jpeg, false, "Button exported in JPEG format"},
        {PictureFormat::Jpeg, true, "Button and pressed Button exported in JPEG format"},
        {PictureFormat::Bitmap, false, "Button exported in Bitmap format"},
        {PictureFormat::Bitmap, true, "Button and pressed Button exported in Bitmap format"},
        {PictureFormat::Png, false, "Button exported in PNG format"},
    };
    for (const auto& [format, pressed, text] : cases) {
        EXPECT_EQ(ButtonExporter::statusText(format, pressed), text);
    }
}

// --- Files --------------------------------------------------------------------------------

class ExportFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets its own folder, so listing() can be compared with an exact set of names.
        // The assertion stops the test body when no folder could be made.
        dir_ = testing::makeTempFolder("tessaly-export");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        // The unmount has to come before the removal, because a folder that is still a mount point
        // cannot be removed.
        if (!mountPoint_.empty()) {
            ::umount(mountPoint_.c_str());
        }
        // The overloads taking an error_code store a file system error instead of throwing it, so
        // a cleanup problem does not end the test with an exception.
        std::error_code ignored;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(dir_, ignored);
    }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    // With no argument this lists the test's own folder. It does not descend, and subfolders
    // appear by name like files. A sorted set is used because directory order is unspecified.
    std::set<std::string> listing(const std::string& folder = {}) const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder.empty() ? dir_ : folder)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    std::string dir_;
    // Empty until a mount has succeeded, which tells TearDown whether there is something to
    // unmount.
    std::string mountPoint_;
    FakeTextRenderer text_;
};

TEST_F(ExportFiles, FormatPicksEncodingAndExtension) {
    ButtonExporter exporter(text_);
    const ButtonDesign d = startupDesign();
    Options options;

    // The chosen name deliberately carries the other format's extension, to show that the format
    // argument decides both the encoding and the final name.
    auto jpeg = exportAs(exporter, d, options, PictureFormat::Jpeg, path("ok.bmp"));
    EXPECT_EQ(jpeg.files, std::vector<std::string>{path("ok.jpg")});
    EXPECT_EQ(jpeg.statusText, "Button exported in JPEG format");
    const std::string jpegBytes = readAll(path("ok.jpg"));
    EXPECT_EQ(jpegBytes,
              ButtonExporter::encode(exporter.render(d, PictureFormat::Jpeg, false).normal,
                                     PictureFormat::Jpeg, options));
    // FF D8 is the marker that opens a JPEG stream.
    EXPECT_EQ(jpegBytes.substr(0, 2), "\xFF\xD8");

    auto bitmap = exportAs(exporter, d, options, PictureFormat::Bitmap, path("ok.jpg"));
    EXPECT_EQ(bitmap.files, std::vector<std::string>{path("ok.bmp")});
    EXPECT_EQ(bitmap.statusText, "Button exported in Bitmap format");
    const std::string bmpBytes = readAll(path("ok.bmp"));
    // The size is 54 bytes of headers (14 + 40) plus 80 x 50 pixels at 4 bytes each. It does not
    // depend on the pixel values, so later tests can use it to tell that a bitmap was written
    // completely.
    EXPECT_EQ(bmpBytes.size(), 16054u);
    EXPECT_EQ(bmpBytes, BmpWriter::encode(exporter.render(d, PictureFormat::Bitmap, false).normal));

    // The exact listing also shows that no temporary file stays behind and that no pressed file is
    // written unless asked for.
    EXPECT_EQ(listing(), (std::set<std::string>{"ok.jpg", "ok.bmp"}));
}

struct PressedCase {
    PictureFormat format;
    const char* normal;
    const char* pressed;
    const char* status;
};

class ExportPressed : public ExportFiles, public ::testing::WithParamInterface<PressedCase> {};

// The required sequence is: normal file, pressedDrawn, pressed file, normalRedrawn. The hooks let
// a window follow the export, so each one checks on disk that it runs at the right point.
TEST_P(ExportPressed, FilesInOrderWithHooksBetween) {
    const PressedCase c = GetParam();
    ButtonExporter exporter(text_, kFace);
    ButtonDesign d = startupDesign();
    d.buttonwidth = 81; // odd: the pressed JPEG differs from the pressed bitmap
    Options options;
    options.exportpressed = true;

    std::vector<std::string> events;
    ButtonExporter::Hooks hooks;
    hooks.pressedDrawn = [&] {
        events.push_back("pressed drawn");
        EXPECT_TRUE(fs::exists(path(c.normal))) << "the normal file comes first";
        EXPECT_FALSE(fs::exists(path(c.pressed)));
    };
    hooks.normalRedrawn = [&] {
        events.push_back("normal redrawn");
        EXPECT_TRUE(fs::exists(path(c.pressed)));
    };
    const auto result = exportAs(exporter, d, options, c.format, path("button.x"), hooks);
    EXPECT_EQ(result.files, (std::vector<std::string>{path(c.normal), path(c.pressed)}));
    EXPECT_EQ(result.statusText, c.status);
    EXPECT_EQ(events, (std::vector<std::string>{"pressed drawn", "normal redrawn"}));

    // Rendering both pictures again and encoding them must reproduce the files byte for byte,
    // which also catches a pressed file written from the normal picture.
    const auto pictures = exporter.render(d, c.format, true);
    EXPECT_EQ(readAll(path(c.normal)), ButtonExporter::encode(pictures.normal, c.format, options));
    EXPECT_EQ(readAll(path(c.pressed)),
              ButtonExporter::encode(pictures.pressed, c.format, options));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ExportPressed,
    ::testing::Values(PressedCase{PictureFormat::Jpeg, "button.jpg", "buttonpressed.jpg",
                                  "Button and pressed Button exported in JPEG format"},
                      PressedCase{PictureFormat::Bitmap, "button.bmp", "buttonpressed.bmp",
                                  "Button and pressed Button exported in Bitmap format"}));

// prepareFiles renders and encodes, and write() does the disk work, so the two can run at
// different times. The paths are used exactly as given: "a" gets no extension here, as naming
// belongs to ExportChoices.
TEST_F(ExportFiles, PreparedFilesWriteTheSameBytesLater) {
    ButtonExporter exporter(text_, kFace);
    ButtonDesign d = startupDesign();
    // An odd height puts a row of the face colour into the pressed JPEG, so the comparison also
    // covers how the exporter passes that colour on.
    d.buttonheight = 51;
    Options options;
    options.compression = 30;
    options.exportpressed = true;
    for (PictureFormat format : {PictureFormat::Jpeg, PictureFormat::Bitmap, PictureFormat::Png}) {
        const auto direct = exporter.exportFiles(d, options, format, path("a"), path("ap"));
        const auto prepared = exporter.prepareFiles(d, options, format, path("b"), path("bp"));
        EXPECT_FALSE(fs::exists(path("b"))) << "nothing is written before write()";
        const auto later = prepared.write();
        EXPECT_EQ(later.files, (std::vector<std::string>{path("b"), path("bp")}));
        EXPECT_EQ(later.statusText, direct.statusText);
        EXPECT_EQ(readAll(path("b")), readAll(path("a")));
        EXPECT_EQ(readAll(path("bp")), readAll(path("ap")));
        // All four files go before the next format; a leftover "b" would fail the check that
        // nothing is written before write().
        for (const char* name : {"a", "ap", "b", "bp"}) {
            fs::remove(path(name));
        }
    }
}

TEST_F(ExportFiles, PreparedFilesFailLikeTheDirectExport) {
    // The members are filled by hand because write() needs no design, and the byte strings need
    // not be real pictures: it stores them without looking inside.
    ButtonExporter::Prepared prepared;
    prepared.normalPath = path("n.jpg");
    prepared.normalBytes = "normal";
    prepared.pressedPath = path("np.jpg");
    prepared.pressedBytes = "pressed";

    // A pressed picture that could not be encoded: the normal file is still written.
    prepared.pressedError = "JPEG-Fehler #42";
    // write() stores the normal file first and raises the saved pressedError afterwards, just as
    // the direct export fails only when it reaches the pressed picture. The bytes in pressedBytes
    // are then not written, so np.jpg must be missing.
    try {
        prepared.write();
        FAIL();
    } catch (const ExportError& e) {
        EXPECT_STREQ(e.what(), "JPEG-Fehler #42");
        EXPECT_EQ(e.picture(), ExportError::Picture::Pressed);
    }
    EXPECT_EQ(listing(), std::set<std::string>{"n.jpg"});

    // The normal file fails: the pressed one is not written.
    prepared.pressedError.clear();
    // pressedError is cleared so that the bad folder is the only cause left. The n.jpg in the
    // listing below is the one from the first attempt.
    prepared.normalPath = path("missing/n.jpg");
    try {
        prepared.write();
        FAIL();
    } catch (const ExportError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Datei " + path("missing/n.jpg") + " kann nicht erstellt werden");
        EXPECT_EQ(e.picture(), ExportError::Picture::Normal);
    }
    EXPECT_EQ(listing(), std::set<std::string>{"n.jpg"});

    // A libjpeg failure while preparing is reported before anything is written.
    ButtonDesign empty = startupDesign();
    // libjpeg refuses an image with a zero dimension. Unlike a pressed failure, which is stored
    // for write(), a failure of the normal picture is thrown by prepareFiles itself.
    empty.buttonheight = 0;
    ButtonExporter exporter(text_);
    Options options;
    EXPECT_THROW(exporter.prepareFiles(empty, options, PictureFormat::Jpeg, path("e.jpg"), {}),
                 ExportError);
}

TEST_F(ExportFiles, JpegOptionsReachTheEncoder) {
    ButtonExporter exporter(text_);
    const ButtonDesign d = startupDesign();
    // The first luminance entry shows the quality used and matches 100 minus compression.
    // Compression 25 means quality 75, for which libjpeg scales its base entry 16 by 50 % to 8.
    // Compression 0 scales to nothing and is raised to the minimum 1, and 100 scales far up and is
    // cut to 255. The out-of-range 200 ends at 1 as well, like compression 0.
    const std::tuple<int32_t, bool, uint16_t> cases[] = {
        {0, false, 1}, {25, true, 8}, {100, false, 255}, {200, true, 1}};
    for (const auto& [compression, progressive, firstLuminance] : cases) {
        Options options;
        options.compression = compression;
        options.progressive = progressive;
        exportAs(exporter, d, options, PictureFormat::Jpeg, path("q.jpg"));
        testing::DecodedJpeg decoded;
        ASSERT_TRUE(testing::decodeJpeg(readAll(path("q.jpg")), &decoded));
        EXPECT_EQ(decoded.progressive, progressive) << compression;
        EXPECT_EQ(decoded.quant[0][0], firstLuminance) << compression;
        EXPECT_EQ(decoded.picture.width, 80u);
        EXPECT_EQ(decoded.picture.height, 50u);
    }
}

TEST_F(ExportFiles, ExistingFileIsReplacedWithoutQuestion) {
    writeRaw(path("old.bmp"), "previous content");
    ButtonExporter exporter(text_);
    exportAs(exporter, startupDesign(), Options{}, PictureFormat::Bitmap, path("old.bmp"));
    EXPECT_EQ(readAll(path("old.bmp")).size(), 16054u);
    // One name in the listing means that the old picture was not kept as a backup and no temporary
    // file remained.
    EXPECT_EQ(listing(), std::set<std::string>{"old.bmp"});
}

// Failures: the text, the picture that failed, the hooks run, and what is on disk.
TEST_F(ExportFiles, FolderThatCannotTakeTheFile) {
    writeRaw(path("afile"), "x");
    const std::string cases[] = {
        path("missing/button.jpg"), // no such folder
        path("afile/button.jpg"),   // a "folder" that is a file
    };
    ButtonExporter exporter(text_);
    Options options;
    options.exportpressed = true;
    for (const std::string& name : cases) {
        // The counter is declared inside the loop so that each case starts from zero.
        int hookRuns = 0;
        ButtonExporter::Hooks hooks{[&] { ++hookRuns; }, [&] { ++hookRuns; }};
        try {
            exportAs(exporter, startupDesign(), options, PictureFormat::Jpeg, name, hooks);
            FAIL() << name;
        } catch (const ExportError& e) {
            // The message names the final path the user chose, so it must not show a temporary
            // name used on the way.
            EXPECT_EQ(std::string(e.what()), "Datei " + name + " kann nicht erstellt werden");
            EXPECT_EQ(e.picture(), ExportError::Picture::Normal);
        }
        EXPECT_EQ(hookRuns, 0) << "nothing is drawn before the first file is written";
    }
    EXPECT_EQ(listing(), std::set<std::string>{"afile"});
}

TEST_F(ExportFiles, ReadOnlyFolder) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permission bits do not stop root";
    }
    fs::create_directory(path("ro"));
    writeRaw(path("ro/button.bmp"), "keep");
    // The file has to exist before write permission is taken away. Its own bits still let the
    // owner write to it, so the expected failure means that an export needs to create an entry in
    // the folder and does not overwrite in place.
    fs::permissions(path("ro"), fs::perms::owner_read | fs::perms::owner_exec);
    ButtonExporter exporter(text_);
    try {
        exportAs(exporter, startupDesign(), Options{}, PictureFormat::Bitmap,
                 path("ro/button.bmp"));
        FAIL();
    } catch (const ExportError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Datei " + path("ro/button.bmp") + " kann nicht erstellt werden");
    }
    EXPECT_EQ(readAll(path("ro/button.bmp")), "keep");
}

TEST_F(ExportFiles, PressedFileFailsAfterTheNormalOne) {
    // A folder where the pressed file should go: it cannot be created.
    fs::create_directory(path("buttonpressed.bmp"));
    ButtonExporter exporter(text_);
    Options options;
    options.exportpressed = true;
    std::vector<std::string> events;
    ButtonExporter::Hooks hooks{[&] { events.push_back("pressed drawn"); },
                                [&] { events.push_back("normal redrawn"); }};
    try {
        exportAs(exporter, startupDesign(), options, PictureFormat::Bitmap, path("button.bmp"),
                 hooks);
        FAIL();
    } catch (const ExportError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Datei " + path("buttonpressed.bmp") + " kann nicht erstellt werden");
        // The picture recorded in the error tells the caller that the normal file was already
        // written, which the message alone does not say.
        EXPECT_EQ(e.picture(), ExportError::Picture::Pressed);
    }
    // The window keeps the pressed look: the redraw hook never ran.
    EXPECT_EQ(events, std::vector<std::string>{"pressed drawn"});
    EXPECT_EQ(readAll(path("button.bmp")).size(), 16054u);
    // buttonpressed.bmp in this listing is the obstructing folder, which must survive the failed
    // export.
    EXPECT_EQ(listing(), (std::set<std::string>{"button.bmp", "buttonpressed.bmp"}));
}

// /dev/full can be opened, but each write to it fails with "no space left". That separates the
// write error from the creation error the earlier tests expect.
TEST_F(ExportFiles, FullDeviceGivesStreamWriteError) {
    if (::access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "/dev/full is not writable here";
    }
    ButtonExporter exporter(text_);
    for (PictureFormat format : {PictureFormat::Bitmap, PictureFormat::Jpeg}) {
        // The normal file fails: nothing else is written.
        try {
            // exportFiles is called directly because exportAs would put an extension on the
            // device's path.
            exporter.exportFiles(startupDesign(), Options{}, format, "/dev/full", path("p"));
            FAIL();
        } catch (const ExportError& e) {
            EXPECT_STREQ(e.what(), "Stream-Write-Fehler");
            EXPECT_EQ(e.picture(), ExportError::Picture::Normal);
        }
        EXPECT_TRUE(listing().empty());
        // The pressed file fails: the normal one stays.
        try {
            // Options{} leaves exportpressed off, yet the pressed file is attempted. At this level
            // a pressed path that is not empty requests the second picture; the option acts
            // earlier, when the names are made.
            exporter.exportFiles(startupDesign(), Options{}, format, path("n"), "/dev/full");
            FAIL();
        } catch (const ExportError& e) {
            EXPECT_STREQ(e.what(), "Stream-Write-Fehler");
            EXPECT_EQ(e.picture(), ExportError::Picture::Pressed);
        }
        EXPECT_EQ(listing(), std::set<std::string>{"n"});
        // Without this the second format would start with "n" present and fail the check for an
        // empty folder.
        fs::remove(path("n"));
    }
}

TEST_F(ExportFiles, FullDiskKeepsThePreviousFile) {
    // A small tmpfs: the previous file fits, a filler takes the rest.
    const std::string point = path("small");
    fs::create_directory(point);
    if (::mount("tmpfs", point.c_str(), "tmpfs", 0, "size=32k") != 0) {
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
    }
    // Set only after mount() has succeeded, so that a skipped run does not make TearDown unmount a
    // plain folder.
    mountPoint_ = point;
    // The picture must be stored before the filler takes the remaining space.
    writeRaw(point + "/button.bmp", "previous picture");
    {
        std::ofstream filler(point + "/filler", std::ios::binary);
        const std::string block(1024, 'f');
        // Up to 64 KiB are offered to a 32 KiB file system. Flushing after each block makes a full
        // disk show in the stream's state, which ends the loop. The enclosing block closes the
        // filler before the export starts.
        for (int i = 0; i < 64 && filler; ++i) {
            filler << block << std::flush;
        }
    }
    ButtonExporter exporter(text_);
    for (PictureFormat format : {PictureFormat::Bitmap, PictureFormat::Jpeg}) {
        try {
            // The bitmap round aims at the existing file, while the JPEG round is renamed to
            // button.jpg, which does not exist yet. This covers both a replacement and a new file
            // on a full disk.
            exportAs(exporter, startupDesign(), Options{}, format, point + "/button.bmp");
            FAIL() << PictureFormats::of(format).name;
        } catch (const ExportError& e) {
            EXPECT_STREQ(e.what(), "Stream-Write-Fehler");
        }
    }
    EXPECT_EQ(readAll(point + "/button.bmp"), "previous picture");
    // A half-written button.jpg or a temporary file left by either round would appear here as an
    // extra name.
    EXPECT_EQ(listing(point), (std::set<std::string>{"button.bmp", "filler"}));
}

TEST_F(ExportFiles, EncoderErrorDestroysNothing) {
    // A width of 0 (a hand-made button file can hold it) makes libjpeg fail.
    ButtonDesign d = startupDesign();
    d.buttonwidth = 0;
    writeRaw(path("button.jpg"), "previous picture");
    ButtonExporter exporter(text_);
    Options options;
    options.exportpressed = true;
    int hookRuns = 0;
    ButtonExporter::Hooks hooks{[&] { ++hookRuns; }, [&] { ++hookRuns; }};
    try {
        exportAs(exporter, d, options, PictureFormat::Jpeg, path("button.jpg"), hooks);
        FAIL();
    } catch (const ExportError& e) {
        // The number comes from libjpeg's own header, because the codes are positions in an enum
        // and may differ between library builds.
        EXPECT_EQ(std::string(e.what()), "JPEG-Fehler #" + std::to_string(JERR_EMPTY_IMAGE));
        EXPECT_EQ(e.picture(), ExportError::Picture::Normal);
    }
    EXPECT_EQ(hookRuns, 0);
    // Encoding has to finish before the target is touched. If the file were opened first, the
    // failure would leave it truncated.
    EXPECT_EQ(readAll(path("button.jpg")), "previous picture");
    EXPECT_EQ(listing(), std::set<std::string>{"button.jpg"});
}

} // namespace
} // namespace tessaly
