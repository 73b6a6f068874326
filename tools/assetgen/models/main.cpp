// Writes the game's models and model textures into the bundle directory:
//   assetgen_models <bundle dir> [--sheet <contact sheet .png>]
//                   [--depfile <file.d> <target>] [--car <model> <file.png>]
// The depfile makes <target> depend on every file written, so that the build
// writes them again when one is deleted.
#include <stb/stb_image_write.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/assetgen/common/Image.h"
#include "tools/assetgen/common/Text.h"
#include "tools/assetgen/models/Cars.h"
#include "tools/assetgen/models/Preview.h"
#include "tools/assetgen/models/World.h"
#include "tools/assetgen/models/XbmWriter.h"
#include "tools/cli/ToolArguments.h"

namespace {

using namespace gen;

// Every bundle file written, for the depfile.
std::vector<std::string> g_written;

// Models 0 to 27 take prefix plus a two-digit number, and 28 and 29 take aiPrefix numbered from 1.
// Model 5 with ("car", "AI_car", "xbm") gives car05.xbm, and model 28 gives AI_car01.xbm.
std::string CarName(int model, const char* prefix, const char* aiPrefix, const char* ext) {
    char buf[64];
    if (model < 28) {
        snprintf(buf, sizeof buf, "%s%02d.%s", prefix, model, ext);
    } else {
        snprintf(buf, sizeof buf, "%s%02d.%s", aiPrefix, model - 27, ext);
    }
    return buf;
}

// Each of r, g and b is clamped to 0..1, scaled to 255 and rounded, so 0.5 becomes 128. The packed
// 8-bit buffer then goes to stb's JPEG encoder at quality 92.
bool WriteJpg(const std::string& path, const Image& img) {
    std::vector<unsigned char> rgb(size_t(img.width()) * img.height() * 3);
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const Color c = img.Get(x, y);
            unsigned char* o = &rgb[(size_t(y) * img.width() + x) * 3];
            o[0] = static_cast<unsigned char>(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255));
            o[1] = static_cast<unsigned char>(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255));
            o[2] = static_cast<unsigned char>(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255));
        }
    }
    return stbi_write_jpg(path.c_str(), img.width(), img.height(), 3, rgb.data(), 92) != 0;
}

// The encoder is chosen by a ".jpg" suffix; a name of exactly ".jpg" is treated as PNG. Only files
// written successfully are recorded, so the depfile never lists a failed output.
bool WriteImage(const std::string& dir, const std::string& name, const Image& img) {
    const std::string path = dir + "/" + name;
    const bool ok = name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0
                        ? WriteJpg(path, img)
                        : WritePng(path, img);
    if (!ok) {
        fprintf(stderr, "assetgen_models: cannot write %s\n", path.c_str());
    } else {
        g_written.push_back(path);
    }
    return ok;
}

// Each model file holds exactly one mesh. On failure the encoder's message is printed, and only
// successful paths are recorded for the depfile.
bool WriteModel(const std::string& dir, const std::string& name, const Mesh& mesh) {
    std::string error;
    const std::string path = dir + "/" + name;
    if (!WriteXbm(path, {mesh}, &error)) {
        fprintf(stderr, "assetgen_models: %s: %s\n", name.c_str(), error.c_str());
        return false;
    }
    g_written.push_back(path);
    return true;
}

// A path as make and ninja read it in a depfile.
std::string DepfilePath(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#') {
            out += '\\';
        } else if (c == '$') {
            out += '$';
        }
        out += c;
    }
    return out;
}

// Writes "target:" followed by each recorded file on its own continuation line. Only files already
// in g_written appear, so this must run after every model and texture has been written.
bool WriteDepfile(const std::string& path, const std::string& target) {
    FILE* f = fopen(path.c_str(), "w");
    if (f == nullptr) {
        fprintf(stderr, "assetgen_models: cannot write %s\n", path.c_str());
        return false;
    }
    fprintf(f, "%s:", DepfilePath(target).c_str());
    for (const std::string& file : g_written) {
        fprintf(f, " \\\n  %s", DepfilePath(file).c_str());
    }
    fprintf(f, "\n");
    return fclose(f) == 0;
}

// One car's generated shape, body mesh, brake-light mesh and skin. They are kept in memory so the
// sheet and the close-up can draw them after writing.
struct Car {
    CarShape shape;
    Mesh body, light;
    Image skin;
};

// Everything a car needs to be drawn as the game draws it.
void AddCar(std::vector<Instance>& scene, const Car& car, const Mesh& tire, const Image& tireImg,
            const Image& lightImg, Vec3 at, float turn, bool brake) {
    // The body is drawn with its own skin, and the brake light takes exactly the same position and
    // turn.
    scene.push_back({&car.body, &car.skin, at, turn});
    if (brake) {
        scene.push_back({&car.light, &lightImg, at, turn});
    }
    const CarSize& s = car.shape.size;
    // One wheel at the front axle offset and one at the rear, along the car's length. Each wheel's
    // centre height equals wheelHeight, the same value used for its y and z scale, and
    // wheelWidthRatio sets its width.
    for (float z : {s.wheelFront, -s.wheelBack}) {
        Instance w{&tire, &tireImg, {at.x, s.wheelHeight, at.z}, turn};
        w.scale = {s.wheelWidthRatio, s.wheelHeight, s.wheelHeight};
        w.offset = {0, 0, z};
        scene.push_back(w);
    }
}

// Lays 320x200 tiles six to a row: a tile per car, a tile per world piece, and two tiles of
// figures. Below them it adds a band of double-size street and garage scenes, then writes the
// whole image and three crops of it.
void WriteSheet(const std::string& path, const std::vector<Car>& cars,
                const std::vector<NamedMesh>& world, const std::vector<NamedImage>& worldTex,
                const Mesh& tire, const Image& tireImg, const Image& lightImg) {
    // Finds a world texture by file name. An unknown name falls back to the tire image rather than
    // failing, so a misspelt name shows up with a tire texture.
    auto tex = [&](const std::string& name) -> const Image& {
        for (const NamedImage& n : worldTex) {
            if (n.file == name) {
                return n.image;
            }
        }
        return tireImg;
    };
    // Finds a world mesh by file name in the same way, falling back to the tire mesh.
    auto mesh = [&](const std::string& name) -> const Mesh& {
        for (const NamedMesh& n : world) {
            if (n.file == name) {
                return n.mesh;
            }
        }
        return tire;
    };
    const int tw = 320, th = 200, cols = 6;
    // Room is reserved for 46 tiles; in six columns that is (46 + 5) / 6 = 8 rows.
    const int tiles = 30 + 12 + 4;
    Image sheet(tw * cols, th * ((tiles + cols - 1) / cols), kWhite);
    int slot = 0;
    // Fills slots left to right, then down. A label is drawn only when the font loaded.
    auto put = [&](const Image& tile, const std::string& label) {
        const int x = (slot % cols) * tw, y = (slot / cols) * th;
        sheet.Copy(tile, x, y);
        if (RegularFont().loaded()) {
            RegularFont().Draw(sheet, label, x + 4, y + 14, 12, kBlack);
        }
        ++slot;
    };
    for (size_t i = 0; i < cars.size(); ++i) {
        // Front three-quarter view and a side view from behind, side by side.
        std::vector<Instance> scene;
        // The two copies sit 1.6 half-lengths either side of the origin, turned 330 and 150 so
        // they face opposite ways. Only the second shows its brake light.
        AddCar(scene, cars[i], tire, tireImg, lightImg,
               {-1.6f * cars[i].shape.size.halfLength, 0, 0}, 330, false);
        AddCar(scene, cars[i], tire, tireImg, lightImg,
               {1.6f * cars[i].shape.size.halfLength, 0, 0}, 150, true);
        // The camera distance grows with the car's length. A half-length of 2.5 gives 2.5 * 4.6 +
        // 2 = 13.5 m back, with the eye 4.05 m up.
        const float d = cars[i].shape.size.halfLength * 4.6f + 2;
        put(RenderPreview(scene, {{0, d * 0.3f, d}, {0, 0.7f, 0}, 35}, tw, th),
            CarName(int(i), "car", "AI_car", "xbm"));
    }
    struct Piece {
        const char* model;
        const char* texture;
        Vec3 eye, target;
    };
    const Piece pieces[] = {
        {"road_road.xbm", "road_road.jpg", {60, 70, 90}, {0, 0, 0}},
        {"road_block.xbm", "road_block_1.png", {150, 110, 170}, {0, 10, 0}},
        {"road_fence.xbm", "road_block_2.png", {40, 25, 50}, {0, 0, 0}},
        {"road_barricade.xbm", "road_barricade.png", {9, 4, 8}, {0, 0.6f, 0}},
        {"check.xbm", "check.jpg", {25, 8, 12}, {0, 3, 0}},
        {"road_traffic_off.xbm", "road_traffic_on.png", {2, 4, 12}, {0, 3.5f, 0}},
        {"road_traffic_on.xbm", "road_traffic_off.png", {-2, 4, 12}, {0, 3.5f, 0}},
        {"tiretrack.xbm", "tiretrack.png", {2, 3, 2}, {0, 0, 0}},
        {"parking_off.xbm", "parking_box.png", {6, 6, 6}, {0, 0, 0}},
        {"parking_on.xbm", "parking_box.png", {6, 6, 6}, {0, 0, 0}},
    };
    for (const Piece& p : pieces) {
        // Each piece is drawn alone at the origin with turn 0, from its own eye and target.
        std::vector<Instance> scene = {{&mesh(p.model), &tex(p.texture), {}, 0}};
        put(RenderPreview(scene, {p.eye, p.target, 40}, tw, th), p.model);
    }
    {
        std::vector<Instance> scene;
        const char* figs[8][2] = {{"driver.xbm", "driver.jpg"},  {"drivers.xbm", "driver.jpg"},
                                  {"police.xbm", "police.jpg"},  {"polices.xbm", "police.jpg"},
                                  {"driver2.xbm", "driver.jpg"}, {"driver2s.xbm", "driver.jpg"},
                                  {"vip.xbm", "vip.jpg"},        {"vips.xbm", "vip.jpg"}};
        for (int i = 0; i < 8; ++i) {
            // The eight figures stand 1 m apart along x, from -3.5 to 3.5, so the row is centred
            // on the origin.
            scene.push_back({&mesh(figs[i][0]), &tex(figs[i][1]), {-3.5f + i, 0, 0}, 0});
        }
        put(RenderPreview(scene, {{1, 1.6f, 7}, {0, 1, 0}, 50}, tw, th), "figures");
        put(RenderPreview(scene, {{-1, 2.5f, -7}, {0, 1, 0}, 50}, tw, th), "figures, back");
    }
    // Street scenes as the game's cameras see them: cells along z, traffic.
    auto street = [&](int player, View v, bool widen) {
        std::vector<Instance> scene;
        // The sky is placed under the eye's x and z, so the eye stays at its centre wherever the
        // camera is.
        scene.push_back({&mesh("sky.xbm"), &tex("sky.jpg"), {v.eye.x, 0, v.eye.z}, 0});
        // Builds one column of three cells along z, or a 3x3 block when widen is set. Neighbouring
        // cells are kCell apart, so each junction sits at a multiple of 140 m.
        for (int i = widen ? -1 : 0; i <= (widen ? 1 : 0); ++i) {
            for (int j = -1; j <= 1; ++j) {
                const Vec3 c{i * kCell, 0, j * kCell};
                scene.push_back({&mesh("road_road.xbm"), &tex("road_road.jpg"), c, 0});
                // Block textures alternate by cell parity. With i = -1, (i + j) % 2 can be -1,
                // which is still nonzero and picks road_block_2.
                scene.push_back({&mesh("road_block.xbm"),
                                 &tex((i + j) % 2 ? "road_block_2.png" : "road_block_1.png"), c,
                                 0});
                scene.push_back({&mesh("road_fence.xbm"), &tex("road_block_1.png"), c, 0});
                // Eight posts per cell: two on each side of the junction, 7.5 m off the axis and
                // 15 m out. The third value is the post's turn.
                const float posts[8][3] = {{7.5f, -15, 0},   {-7.5f, -15, 180}, {-15, -7.5f, 90},
                                           {-15, 7.5f, 270}, {-7.5f, 15, 180},  {7.5f, 15, 360},
                                           {15, 7.5f, 270},  {15, -7.5f, 450}};
                for (const auto& p : posts) {
                    scene.push_back({&mesh("road_traffic_off.xbm"),
                                     &tex("road_traffic_on.png"),
                                     {c.x + p[0], 0, c.z + p[1]},
                                     p[2]});
                }
            }
        }
        scene.push_back(
            {&mesh("road_barricade.xbm"), &tex("road_barricade.png"), {-5, 0, -32}, 90});
        scene.push_back({&mesh("road_barricade.xbm"), &tex("road_barricade.png"), {5, 0, -32}, 90});
        scene.push_back({&mesh("check.xbm"), &tex("check.jpg"), {0, 0, -70}, 90});
        // Turns are written as 180 minus the heading, so heading 0 (facing -z) is turn 180. The
        // fixed cars use indices 29, 28 and 9, so cars must hold all 30 models.
        AddCar(scene, cars[player], tire, tireImg, lightImg, {-4.8f, 0, 40}, 180 - 0, true);
        AddCar(scene, cars[29], tire, tireImg, lightImg, {-8, 0, 10}, 180 - 0, false);
        AddCar(scene, cars[28], tire, tireImg, lightImg, {4.8f, 0, 20}, 180 - 180, false);
        AddCar(scene, cars[9], tire, tireImg, lightImg, {-1.6f, 0, 25}, 180 - 0, true);
        return RenderPreview(scene, v, tw * 2, th * 2);
    };
    (void)street;
    // The scene band starts below the tile rows used so far, rounded up to a full row. With the 42
    // tiles placed above, that is 7 rows, 1400 px down.
    const int sy = ((slot + cols - 1) / cols) * th;
    // Adds four tile heights for two rows of double-size scenes.
    Image big(tw * cols, sy + th * 4, kWhite);
    big.Copy(sheet, 0, 0);
    // Near chase view behind the player's car heading 0 (-z) at (-4.8, 40).
    big.Copy(street(3, {{-4.8f, 5, 59.5f}, {-4.8f, 1, 40}, 20, 6}, false), 0, sy);
    // Cockpit: the eye on the car's axis at its eye height, a little to the left.
    const CarSize& s0 = cars[3].shape.size;
    // Subtracting EyeZ moves the eye along -z. The target is 10 m further on at the same height,
    // so the view is level.
    const float ez = 40 - EyeZ(s0);  // heading 0 faces -z
    big.Copy(street(3,
                    {{-4.8f - 0.12f * s0.pitch, s0.eyeHeight, ez},
                     {-4.8f, s0.eyeHeight, ez - 10},
                     45,
                     0.8f},
                    false),
             tw * 2, sy);
    big.Copy(street(3, {{-4.8f, 12, 80}, {-4.8f, 1, 40}, 20, 6}, false), tw * 4, sy);
    // Crash orbit (wider window) and car select.
    big.Copy(street(3, {{-4.8f - 18, 3.6f, 40 + 8}, {-4.8f, 1, 40}, 20, 5}, true), 0, sy + th * 2);
    big.Copy(street(3, {{-4.8f + 10, 3, 40}, {-4.8f, 0.5f, 40}, 36, 2}, false), tw * 2,
             sy + th * 2);
    {
        // Garage: the car alone at the origin, turned 330, seen from far off.
        std::vector<Instance> garage;
        // The garage scene uses model 21 only, with no brake light.
        AddCar(garage, cars[21], tire, tireImg, lightImg, {}, 330, false);
        View v{{0, 5, 22}, {0, 1.5f, 0}, 13, 4};
        // The background is set apart from the four fields given when the view is built.
        v.background = Rgb(70, 74, 82);
        big.Copy(RenderPreview(garage, v, tw * 2, th * 2), tw * 4, sy + th * 2);
    }
    // Drops a four-character extension, as the usage text asks for a ".png" path: "sheet.png"
    // gives the stem "sheet".
    const std::string stem = path.substr(0, path.size() - 4);
    // Writes three crops and then the full image. The first five rows hold the 30 car tiles, the
    // rows from 5 down to the band hold the pieces and figures, and the last crop is the scene
    // band.
    WritePng(stem + "-cars.png", big.Crop(0, 0, tw * cols, th * 5));
    WritePng(stem + "-world.png", big.Crop(0, th * 5, tw * cols, sy - th * 5));
    WritePng(stem + "-scenes.png", big.Crop(0, sy, tw * cols, th * 4));
    WritePng(path, big);
}

}  // namespace

int main(int argc, char** argv) {
    const ToolArguments args = ReadToolArguments(
        argc, argv, "assetgen_models", "BUNDLE-DIR [options]",
        "Writes the models and model textures into BUNDLE-DIR.\n"
        "  --sheet FILE.png          also draws every model onto a contact sheet\n"
        "  --depfile FILE.d TARGET   names every file written, as TARGET's dependencies\n"
        "  --car MODEL FILE.png      also draws car MODEL (0 to 29) from four sides",
        {{"--sheet", 1}, {"--depfile", 2}, {"--car", 2}}, 1, 1);
    // A non-negative status from the argument reader is returned as the exit code straight away.
    if (args.status >= 0) {
        return args.status;
    }
    const std::string dir = args.operands[0];
    const std::string sheet = args.Value("--sheet");
    const std::string depfile = args.Value("--depfile"), depTarget = args.Value("--depfile", 1);
    const std::string closeUp = args.Value("--car", 1);
    int closeUpCar = 0;
    char extra = 0;
    // "%d%c" must match the number alone. A trailing character makes sscanf return 2, so "3x" is
    // rejected, as is any value outside 0..29.
    if (args.Has("--car") &&
        (sscanf(args.Value("--car").c_str(), "%d%c", &closeUpCar, &extra) != 1 || closeUpCar < 0 ||
         closeUpCar >= 30)) {
        fprintf(stderr, "assetgen_models: --car wants a model from 0 to 29\n");
        return 2;
    }
    // Every write is still attempted after a failure. ok records whether any failed, and the exit
    // code is 1 if one did.
    bool ok = true;
    std::vector<Car> cars(30);
    for (int i = 0; i < 30; ++i) {
        Car& c = cars[i];
        c.shape = MakeCarShape(i);
        const std::string skinName = CarName(i, "car", "AI_car", "png");
        // Models 28 and 29 get the object name "ai_body". The mesh carries its skin's file name,
        // the same PNG written just below.
        c.body = CarBodyMesh(c.shape, i < 28 ? "body" : "ai_body", skinName);
        c.light = BrakeLightMesh(c.shape, "light");
        c.skin = PaintCarSkin(c.shape);
        ok &= WriteModel(dir, CarName(i, "car", "AI_car", "xbm"), c.body);
        ok &= WriteModel(dir, CarName(i, "light", "light_AI", "xbm"), c.light);
        ok &= WriteImage(dir, skinName, c.skin);
    }
    // One tire mesh and the tire and light images are shared by every car.
    const Mesh tire = TireMesh();
    const Image tireImg = PaintTire(), lightImg = PaintBrakeLight();
    ok &= WriteModel(dir, "tire.xbm", tire);
    ok &= WriteImage(dir, "tire.png", tireImg);
    ok &= WriteImage(dir, "light.png", lightImg);
    const std::vector<NamedMesh> world = WorldMeshes();
    for (const NamedMesh& m : world) {
        ok &= WriteModel(dir, m.file, m.mesh);
    }
    const std::vector<NamedImage> textures = WorldTextures();
    for (const NamedImage& t : textures) {
        ok &= WriteImage(dir, t.file, t.image);
    }
    // The depfile is written after all models and textures, so it lists every one of them. The
    // close-up and sheet images, written with WritePng directly, are not in it.
    if (!depfile.empty()) {
        ok &= WriteDepfile(depfile, depTarget);
    }
    if (!closeUp.empty()) {
        // One car from four sides, large.
        Image out(1280, 800, kWhite);
        // The close-up distance is 2.6 half-lengths plus 2 m, so a 2.5 m half-length gives 8.5 m.
        const float d = cars[closeUpCar].shape.size.halfLength * 2.6f + 2;
        // Four turns fill a 2x2 grid of 640x400 views. Only the second view, turn 150, has its
        // brake light on.
        const float turns[4] = {330, 150, 90, 0};
        for (int k = 0; k < 4; ++k) {
            std::vector<Instance> scene;
            AddCar(scene, cars[closeUpCar], tire, tireImg, lightImg, {}, turns[k], k == 1);
            out.Copy(RenderPreview(scene, {{0, d * 0.3f, d}, {0, 0.8f, 0}, 35}, 640, 400),
                     (k % 2) * 640, (k / 2) * 400);
        }
        WritePng(closeUp, out);
    }
    if (!sheet.empty()) {
        WriteSheet(sheet, cars, world, textures, tire, tireImg, lightImg);
    }
    return ok ? 0 : 1;
}
