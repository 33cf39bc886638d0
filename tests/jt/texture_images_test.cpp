// Texture images: resolving texture file names, the images of a textured
// facetted solid on each of its JT shapes (channels, types and modes read
// back from the JT scene), the PNG rewrite under pdn24_images (checked with
// libpng's own decoder), and images that are missing, damaged or no images.
#include "jt/texture_images.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/file_utils.h"
#include "base/run_options.h"
#include "gco/attribute_list.h"
#include "gco/gco_types.h"
#include "gco/objects/facetted_solids.h"
#include "jt/fsol_shapes.h"
#include "jt/jt_output_test_support.h"
#include "jt/materials.h"
#include "platform/jtk/jtk_entity_factory.h"
#include "platform/jtk/jtk_shape.h"
#include "platform/os/image_files.h"
#include "support/test_png_images.h"

namespace {

// Each test puts image files in its own directory, hangs texture attributes on a facetted solid
// built in memory, writes that solid into a JT part and checks the resulting shapes and the logged
// messages. The solid comes first, then its textures, then the shapes, because the attributes are
// read while the shapes are written. Channel numbers follow the order in which images are really
// attached. The run options are shared by the whole process, so the fixture resets them before and
// after each test. Path resolving and PNG conversion are also called directly, where return values
// and file bytes are the evidence.
constexpr int KEY_TEXTURE = 46240;

// Runs the test in dir and goes back afterwards.
class WorkingDirectory {
public:
    // The old directory is stored before the body changes it. If dir cannot be entered,
    // current_path throws and the destructor never runs, so there is nothing to undo.
    explicit WorkingDirectory(const std::string& dir) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    // Also runs when a failed ASSERT returns early from the test, and before the fixture's
    // TearDown, since the test's locals are destroyed first.
    ~WorkingDirectory() { std::filesystem::current_path(old_); }

private:
    std::filesystem::path old_;
};

// Takes ownership of a malloc'ed string and frees it. Null becomes "<null>", so that a comparison
// can tell "no result" from an empty string.
std::string take(char* text) {
    std::string out = text ? text : "<null>";
    std::free(text);
    return out;
}

class TextureImagesTest : public JtShapeTest {
protected:
    // The base fixture is set up first, then the options are put to values that neither rewrite
    // images nor carry over a limit from another test.
    void SetUp() override {
        JtShapeTest::SetUp();
        run_options.pdn24_images = 0;
        run_options.max_shape_size = -1;
    }
    // Undoes the options even after a failed test, so that a limit of 2 or the PNG rewrite cannot
    // leak into the next one.
    void TearDown() override {
        run_options.pdn24_images = 0;
        run_options.max_shape_size = -1;
        JtShapeTest::TearDown();
    }

    // A textured (kind 2) fsol of facets triangles: 3 * facets points, then
    // their normals, then their texture coordinates.
    int add_textured_fsol(int facets) {
        // Corners are not shared between triangles: each facet has three points of its own.
        const int n = 3 * facets;
        // The points array holds three blocks of n entries: points from 0, normals from n, texture
        // coordinates from 2 * n. Five facets give n = 15, so 45 entries with normals from 15 and
        // coordinates from 30.
        fsol* f = create_fsol(2851, 3 * n, facets);
        for (int i = 0; i < n; ++i) {
            // i % 3 picks the corner (0,0), (1,0) or (0,1), and the integer division i / 3 lifts
            // each triangle to its own height. Point 7 is corner 1 of triangle 2: (1, 0, 2).
            const double p[3] = {double(i % 3 == 1), double(i % 3 == 2), double(i / 3)};
            std::memcpy(f->points[i], p, sizeof p);
            const double normal[3] = {0, 0, 1};
            std::memcpy(f->points[n + i], normal, sizeof normal);
            const double uv[3] = {p[0], p[1], 0};
            std::memcpy(f->points[2 * n + i], uv, sizeof uv);
        }
        for (int k = 0; k < facets; ++k) {
            fsol_facet& r = f->facets[k];
            r.npoly = 1;
            // One polygon takes four integers: its corner count, then its point indices. Facet 2
            // holds 3, 6, 7, 8. The indices name the point block; the normal and texture
            // coordinate of the same corner lie n and 2 * n further on.
            r.polys = static_cast<int32_t*>(std::malloc(4 * sizeof(int32_t)));
            r.polys[0] = 3;
            for (int c = 0; c < 3; ++c) r.polys[1 + c] = 3 * k + c;
            // Agrees with the corner order, which runs counter-clockwise seen from +z.
            r.normal[2] = 1;
            r.colour = FSOL_NO_COLOUR;
        }
        const int id = block_.add(GCO_FSOL, f);
        // EXPECT, not ASSERT: a fatal assertion returns void and cannot be used in a function that
        // returns a value.
        EXPECT_EQ(0, attach_text_attribute(block_.slots(), id, ATTR_KEY_TEXTURE_UV, "TEXTURE_UV", "UV"));
        return id;
    }
    // A texture attribute of path, with the channel as second value when given.
    void add_texture(int id, const std::string& file, const char* channel = nullptr) {
        // A fatal failure here leaves only this helper; the calling test is marked as failed but
        // goes on.
        ASSERT_EQ(0, attach_text_attribute(block_.slots(), id, KEY_TEXTURE, "TEXTURE", file.c_str()));
        if (!channel) return;
        // The attribute just attached is taken to be the last in the solid's list.
        const int last = block_.slots()[id].attributes->num_attributes - 1;
        // Both values are given again, the file first and the channel second, since the call sets
        // the values as a pair.
        const char* texts[2] = {file.c_str(), channel};
        ASSERT_EQ(0, set_text_attribute_values(block_.slots(), id, last, 2, texts));
    }
    // The shapes of fsol id written into a new part.
    std::vector<JtkShape*> write_shapes(int id) {
        JtkPart* part = JtkEntityFactory::createPart("textured");
        EXPECT_EQ(0, put_fsol_shapes(&block_.block, id, -1, part, nullptr));
        // The pointers come from the part, which is not deleted here, so callers can still read
        // the shapes.
        std::vector<JtkShape*> shapes;
        for (int i = 0; i < part->numShapes(); ++i) shapes.push_back(part->getShape(i));
        return shapes;
    }
};

TEST_F(TextureImagesTest, DiffuseAndSpecularBecomeChannelsZeroAndOneOfEveryShape) {
    ASSERT_TRUE(test_png::write_palette_png(path("wood.png"), 8, 8));
    ASSERT_TRUE(test_png::write_rgb_png(path("shine.png"), 4, 4));
    const int id = add_textured_fsol(5);
    add_texture(id, path("wood.png"));               // one value: diffuse
    add_texture(id, path("shine.png"), "specular");
    // Five triangles at two per shape are split 2 + 2 + 1. Every piece must carry both images, not
    // just the first.
    run_options.max_shape_size = 2;                  // three shapes
    const std::vector<JtkShape*> shapes = write_shapes(id);
    ASSERT_EQ(3u, shapes.size());
    struct Want {
        int channel, type, mode;
        std::string file;
    };
    // The position in this table is also the image's index on the shape. The first texture names
    // no channel and is still expected with the type and mode of "diffuse".
    const Want want[2] = {{0, 2, 2, path("wood.png")}, {1, 13, 5, path("shine.png")}};
    for (JtkShape* shape : shapes) {
        // Fatal, so that the loop below never asks for an image the shape does not have.
        ASSERT_EQ(2, shape->numTexImages());
        for (int i = 0; i < 2; ++i) {
            const JtkTexImage* image = shape->getTexImage(i);
            ASSERT_NE(nullptr, image);
            EXPECT_EQ(want[i].channel, image->getChannel());
            EXPECT_EQ(want[i].type, image->getTextureType());
            EXPECT_EQ(want[i].mode, image->getMode());
            ASSERT_NE(nullptr, image->getImageDescription());
            EXPECT_EQ(want[i].file, image->getImageDescription()->getFileName().str());
        }
    }
    EXPECT_NE(std::string::npos, written().find("Adding Texture Image File : " + path("wood.png")));
    EXPECT_NE(std::string::npos, written().find("Generate Image Description for [" + path("shine.png") + "]"));
}

TEST_F(TextureImagesTest, EveryChannelHasItsTypeAndMode) {
    struct Case {
        const char* channel;
        int type, mode;
    };
    // The order matters: textures are attached in this order, and channel i is expected for entry
    // i. One file serves all six, so only the channel name can cause a difference in type or mode.
    const Case cases[] = {{"diffuse", 2, 2},  {"transparency", 2, 6}, {"normal", 4, 6},
                          {"emissive", 2, 6}, {"ambient", 2, 6},      {"specular", 13, 5}};
    ASSERT_TRUE(test_png::write_palette_png(path("t.png"), 2, 2));
    const int id = add_textured_fsol(1);
    for (const Case& c : cases) add_texture(id, path("t.png"), c.channel);
    const std::vector<JtkShape*> shapes = write_shapes(id);
    ASSERT_EQ(1u, shapes.size());
    ASSERT_EQ(6, shapes[0]->numTexImages());
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(i, shapes[0]->getTexImage(i)->getChannel()) << cases[i].channel;
        EXPECT_EQ(cases[i].type, shapes[0]->getTexImage(i)->getTextureType()) << cases[i].channel;
        EXPECT_EQ(cases[i].mode, shapes[0]->getTexImage(i)->getMode()) << cases[i].channel;
    }
}

TEST_F(TextureImagesTest, BumpAndUnknownChannelsArePassedOver) {
    ASSERT_TRUE(test_png::write_palette_png(path("t.png"), 2, 2));
    const int id = add_textured_fsol(1);
    add_texture(id, path("t.png"), "bump");
    add_texture(id, path("t.png"), "Diffuse");   // names are compared exactly
    add_texture(id, path("t.png"), "specular");
    const std::vector<JtkShape*> shapes = write_shapes(id);
    ASSERT_EQ(1u, shapes.size());
    ASSERT_EQ(1, shapes[0]->numTexImages());
    // A passed-over texture uses up no channel number: "specular" is attached third but is the
    // first accepted, so it gets 0 instead of 2.
    EXPECT_EQ(0, shapes[0]->getTexImage(0)->getChannel());
    EXPECT_EQ(13, shapes[0]->getTexImage(0)->getTextureType());
    EXPECT_NE(std::string::npos, written().find("Text Map of unexpected type - bump\n")) << written();
    EXPECT_NE(std::string::npos, written().find("Text Map of unexpected type - Diffuse\n"));
}

TEST_F(TextureImagesTest, FileMissingAtItsPathIsTakenFromTheWorkingDirectory) {
    ASSERT_TRUE(test_png::write_palette_png(path("stone.png"), 2, 2));
    // Must be in force when the shapes are written, since that is when the bare file name is
    // looked up.
    WorkingDirectory here(dir_);
    const int id = add_textured_fsol(1);
    add_texture(id, "/no/such/place/stone.png");
    // A path with a drive letter and backslashes must be cut down to its file name just as one
    // with forward slashes.
    add_texture(id, "C:\\models\\textures\\stone.png", "specular");
    const std::vector<JtkShape*> shapes = write_shapes(id);
    ASSERT_EQ(1u, shapes.size());
    ASSERT_EQ(2, shapes[0]->numTexImages());
    // The image is recorded under the bare name that was found, without the directory or the
    // original path.
    EXPECT_EQ("stone.png", shapes[0]->getTexImage(0)->getImageDescription()->getFileName().str());
    EXPECT_EQ("stone.png", shapes[0]->getTexImage(1)->getImageDescription()->getFileName().str());
}

TEST_F(TextureImagesTest, ResolvingPaths) {
    ASSERT_TRUE(test_png::write_palette_png(path("a.png"), 2, 2));
    // The contents are no image: resolving goes by name and existence alone. The second dot in the
    // name checks that a longer name with its real extension at the end is accepted.
    ASSERT_TRUE(write_file(path("sub/b.tex.jpg"), "x").size() > 0);
    ASSERT_TRUE(write_file(path("noext"), "x").size() > 0);
    WorkingDirectory here(dir_);
    struct Case {
        std::string path;
        std::string resolved;
    };
    // A file at its given path wins and keeps its directory; otherwise the bare name is tried in
    // the working directory. In the second case the backslash comes back as a forward slash.
    const Case cases[] = {
        {path("a.png"), path("a.png")},
        {dir_ + "\\a.png", path("a.png")},             // either separator
        {"a.png", "a.png"},
        {"/elsewhere/a.png", "a.png"},                 // from the working directory
        {path("sub/b.tex.jpg"), path("sub/b.tex.jpg")},
        {path("noext"), "<null>"},                     // no extension: no file
        {path("missing.png"), "<null>"},
        {"", "<null>"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.resolved, take(resolve_texture_file(c.path.c_str()))) << c.path;
    // Kept out of the table because a std::string cannot hold a null pointer.
    EXPECT_EQ("<null>", take(resolve_texture_file(nullptr)));
}

TEST_F(TextureImagesTest, TextureFileOfAChannel) {
    ASSERT_TRUE(test_png::write_palette_png(path("d.png"), 2, 2));
    ASSERT_TRUE(test_png::write_palette_png(path("s.png"), 2, 2));
    const int id = add_textured_fsol(1);
    // Attached first, so the lookups of the other channels have to get past a texture whose file
    // does not exist.
    add_texture(id, path("missing.png"), "normal");
    add_texture(id, path("d.png"));
    add_texture(id, path("s.png"), "specular");
    // Names d.png rather than s.png, so that a lookup taking the last match would return a
    // different path and fail.
    add_texture(id, path("d.png"), "specular");      // a second of the channel: the first counts
    add_texture(id, dir_ + "/", "ambient");          // no file name
    add_texture(id, path("noext"), "emissive");      // no extension
    EXPECT_EQ(path("d.png"), take(get_texture_file_for_channel(&block_.block, id, "diffuse")));
    EXPECT_EQ(path("s.png"), take(get_texture_file_for_channel(&block_.block, id, "specular")));
    EXPECT_EQ("<null>", take(get_texture_file_for_channel(&block_.block, id, "normal")));
    EXPECT_EQ("<null>", take(get_texture_file_for_channel(&block_.block, id, "ambient")));
    EXPECT_EQ("<null>", take(get_texture_file_for_channel(&block_.block, id, "emissive")));
    EXPECT_EQ("<null>", take(get_texture_file_for_channel(&block_.block, id, "transparency")));
    EXPECT_EQ("<null>", take(get_texture_file_for_channel(&block_.block, -1, "diffuse")));
    EXPECT_NE(std::string::npos, written().find("Texture file [NULL] - no file name\n"));
    // The message gives the file name only, not the directory it was given with.
    EXPECT_NE(std::string::npos, written().find("Texture file [noext] - no file extension\n"));
    // The material row takes the resolved files, channel by channel.
    const int row = get_material_row_index(&block_.block, id, nullptr);
    // Fatal, because the index is used to fetch the row next.
    ASSERT_GE(row, 0);
    const JtMaterialRow* r = material_table_row(row);
    ASSERT_NE(nullptr, r);
    // The row's texture slots have a numbering of their own: specular is slot 2 here, whatever
    // channel number its image gets on a shape.
    EXPECT_TRUE(r->has_texture[1]);   // diffuse
    EXPECT_EQ(path("d.png"), r->texture_files[1]);
    EXPECT_TRUE(r->has_texture[2]);   // specular
    EXPECT_EQ(path("s.png"), r->texture_files[2]);
    EXPECT_FALSE(r->has_texture[5]);  // normal: its file is missing
    EXPECT_FALSE(r->has_texture[0]);
}

// Names of this process's conversion files left in the temporary directory.
std::vector<std::string> conversion_leftovers() {
    std::vector<std::string> out;
    const char* temp = get_work_temp_dir();
    // Without a temporary directory there is nothing to list, and the result is empty.
    if (!temp) return out;
    // The process id keeps files of tests running in parallel out of the list. The prefix matches
    // both the conversion file and the backup file, whose tags start with "temp_image_".
    const std::string prefix = std::to_string(getpid()) + "_temp_image_";
    for (const auto& entry : std::filesystem::directory_iterator(temp))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) out.push_back(entry.path().string());
    return out;
}

TEST_F(TextureImagesTest, Pdn24RewritesPalettePngsAsRgb) {
    // The upper-case extension checks that PNG names are recognised whatever their case.
    ASSERT_TRUE(test_png::write_palette_png(path("image.PNG"), 33, 17));
    ASSERT_EQ(3, test_png::read_png(path("image.PNG")).colour_type);   // a palette image to start with
    ASSERT_TRUE(write_file(path("image.bmp"), "BM not touched").size() > 0);
    ASSERT_TRUE(test_png::write_palette_png(path(".png"), 3, 3));
    // Kept to prove further down that this file is not rewritten, though it is a valid palette
    // image.
    const std::string dot_png = test_png::file_bytes(path(".png"));
    run_options.pdn24_images = 1;
    const int id = add_textured_fsol(1);
    add_texture(id, path("image.PNG"));
    add_texture(id, path("image.bmp"), "specular");
    const std::vector<JtkShape*> shapes = write_shapes(id);
    EXPECT_NE(std::string::npos, written().find("Convert PDN-24 : " + path("image.PNG")));
    const test_png::PngFacts facts = test_png::read_png(path("image.PNG"));
    ASSERT_TRUE(facts.ok);
    EXPECT_EQ(2, facts.colour_type);   // RGB
    EXPECT_EQ(8, facts.bit_depth);
    EXPECT_EQ(3, facts.channels);
    EXPECT_EQ(33u, facts.width);
    EXPECT_EQ(17u, facts.height);
    // The pixels must match too: the palette is expanded without changing a colour.
    EXPECT_EQ(test_png::pattern_rgb(33, 17), facts.rgb);
    EXPECT_EQ("BM not touched", test_png::file_bytes(path("image.bmp")));
    // The bmp is no image the layer reads: only the PNG is attached.
    ASSERT_EQ(1u, shapes.size());
    EXPECT_EQ(1, shapes[0]->numTexImages());
    // A path that is just ".png", and other names, are left as they are.
    WorkingDirectory here(dir_);
    // 1 means the name was passed over. The missing file and the null path below give 0.
    EXPECT_EQ(1, convert_png_to_24bit(".png"));
    EXPECT_EQ(dot_png, test_png::file_bytes(path(".png")));
    EXPECT_EQ(1, convert_png_to_24bit("image.bmp"));
    EXPECT_EQ(0, convert_png_to_24bit("missing.png"));
    EXPECT_EQ(0, convert_png_to_24bit(nullptr));
    EXPECT_TRUE(conversion_leftovers().empty());
}

TEST_F(TextureImagesTest, ConversionKeepsTheCallersPathAndTheFilesMode) {
    std::filesystem::create_directories(path("sub"));
    ASSERT_TRUE(test_png::write_palette_png(path("sub/tex.png"), 5, 5));
    // Differs from the mode a new file usually gets, so a rewrite that did not carry the mode over
    // would show.
    std::filesystem::permissions(path("sub/tex.png"), std::filesystem::perms(0640));
    std::string given = path("sub/tex.png");
    const std::string copy = given;
    // A finished conversion returns 0, as a failed one does, so the colour type read back below is
    // what proves the rewrite.
    EXPECT_EQ(0, convert_png_to_24bit(given.c_str()));
    EXPECT_EQ(copy, given);   // forward slashes stay
    EXPECT_EQ(2, test_png::read_png(given).colour_type);
    // The mask leaves only the read, write and execute bits to compare.
    EXPECT_EQ(std::filesystem::perms(0640),
              std::filesystem::status(given).permissions() & std::filesystem::perms::all);
    EXPECT_TRUE(conversion_leftovers().empty());
}

TEST_F(TextureImagesTest, ConversionRefusesATemporaryNameThatIsTaken) {
    ASSERT_TRUE(test_png::write_palette_png(path("tex.png"), 5, 5));
    const std::string before = test_png::file_bytes(path("tex.png"));
    // Made with the tag and extension the converter uses, so this is the very name it will ask
    // for.
    char* taken = make_temp_file_name("temp_image_file_png_png", "png");
    ASSERT_NE(nullptr, taken);
    const std::string taken_name = taken;
    std::free(taken);
    write_file(taken_name, "someone else's");
    // A refusal must leave both files as they were: the source image and the one already holding
    // the name.
    EXPECT_EQ(0, convert_png_to_24bit(path("tex.png").c_str()));
    EXPECT_EQ(before, test_png::file_bytes(path("tex.png")));
    EXPECT_EQ("someone else's", test_png::file_bytes(taken_name));
    // Has to go before the second half, or the converter would stop at this name again and never
    // reach the backup.
    std::filesystem::remove(taken_name);
    // The backup name taken: the converted file is not put in place.
    char* backup = make_temp_file_name("temp_image_backup_png", "png");
    const std::string backup_name = backup;
    std::free(backup);
    write_file(backup_name, "someone else's");
    EXPECT_EQ(0, convert_png_to_24bit(path("tex.png").c_str()));
    EXPECT_EQ(before, test_png::file_bytes(path("tex.png")));
    EXPECT_EQ("someone else's", test_png::file_bytes(backup_name));
    std::filesystem::remove(backup_name);
    // Covers the second refusal too, where the converted file already existed and had to be
    // removed.
    EXPECT_TRUE(conversion_leftovers().empty());
}

// Damaged images are reported and not attached; the writer goes on with the
// next texture, and a damaged PNG is not rewritten.
TEST_F(TextureImagesTest, DamagedImagesAreReportedAndNotAttached) {
    ASSERT_TRUE(test_png::write_palette_png(path("good.png"), 16, 16));
    const std::string good = test_png::file_bytes(path("good.png"));
    // Half of the bytes keep the PNG signature but lose the end of the image, so a check of the
    // signature alone would accept it.
    write_file(path("cut.png"), good.substr(0, good.size() / 2));
    write_file(path("text.png"), "this is no image\n");
    write_file(path("empty.png"), "");
    // With the rewrite on, the damaged files also pass through the converter, whose failure must
    // leave their bytes alone.
    run_options.pdn24_images = 1;
    const int id = add_textured_fsol(1);
    add_texture(id, path("cut.png"));
    add_texture(id, path("text.png"), "specular");
    add_texture(id, path("empty.png"), "normal");
    add_texture(id, path("good.png"), "ambient");
    const std::vector<JtkShape*> shapes = write_shapes(id);
    ASSERT_EQ(1u, shapes.size());
    ASSERT_EQ(1, shapes[0]->numTexImages());
    // The three failed images take no channel number, so the fourth texture becomes channel 0.
    EXPECT_EQ(0, shapes[0]->getTexImage(0)->getChannel());
    EXPECT_EQ(path("good.png"), shapes[0]->getTexImage(0)->getImageDescription()->getFileName().str());
    for (const char* name : {"cut.png", "text.png", "empty.png"})
        EXPECT_NE(std::string::npos, written().find("Unable to add image \"" + path(name) + "\" to JT Shape"))
            << name;
    EXPECT_EQ(good.substr(0, good.size() / 2), test_png::file_bytes(path("cut.png")));
    EXPECT_EQ("this is no image\n", test_png::file_bytes(path("text.png")));
    EXPECT_TRUE(conversion_leftovers().empty());
}

TEST_F(TextureImagesTest, DamagedImageFallsBackToAJpegOfItsName) {
    ASSERT_TRUE(test_png::write_palette_png(path("good.png"), 8, 8));
    // Makes a real JPEG beside the damaged PNG, with the same name up to the extension. This
    // function returns 1 on success, unlike the 24-bit conversion.
    ASSERT_EQ(1, convert_image_file(path("good.png").c_str(), path("wall.jpg").c_str(), "image/jpeg"));
    write_file(path("wall.png"), "not a png");
    const int id = add_textured_fsol(1);
    add_texture(id, path("wall.png"));
    const std::vector<JtkShape*> shapes = write_shapes(id);
    ASSERT_EQ(1u, shapes.size());
    ASSERT_EQ(1, shapes[0]->numTexImages());
    // The shape records the JPEG that was really read, not the PNG named by the attribute.
    EXPECT_EQ(path("wall.jpg"), shapes[0]->getTexImage(0)->getImageDescription()->getFileName().str());
}

}  // namespace
