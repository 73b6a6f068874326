// Drawing a model with face culling on: the file's triangles come out facing
// the way the scenes expect, and its bottom-up v lands on the image the right
// way up.
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/graphics/XbmModel.h"
#include "tests/support/HeadlessGL.h"

namespace {

void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        b.push_back(uint8_t(v >> (8 * i)));
    }
}
void PutF(std::vector<uint8_t>& b, float f) {
    uint32_t u;
    memcpy(&u, &f, 4);
    Put32(b, u);
}
void Put16(std::vector<uint8_t>& b, int v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

// A square of half size 0.5 in the plane z = 0, in file order: its triangles
// are listed clockwise as seen from +z, v = 1 along the top edge.
std::vector<uint8_t> SquareFile() {
    std::vector<uint8_t> b = {'X', 'B', 'M', 0, 1, 1};
    Put32(b, 0);
    for (const char* s : {"square", "square.png"}) {
        b.insert(b.end(), s, s + strlen(s) + 1);
    }
    const float pos[4][3] = {
        {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    Put32(b, 4);
    for (const auto& p : pos) {
        PutF(b, p[0]);
        PutF(b, p[1]);
        PutF(b, p[2]);
    }
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Put32(b, 4);
    for (const auto& t : uv) {
        PutF(b, t[0]);
        PutF(b, t[1]);
    }
    Put32(b, 2);
    const int tris[6] = {1, 3, 2, 1, 4, 3};  // clockwise from +z
    for (int pass = 0; pass < 2; ++pass) {
        for (int i : tris) {
            Put16(b, i);
        }
    }
    return b;
}

class XbmDraw : public HeadlessGLTest {
protected:
    int Width() const override { return 64; }
    int Height() const override { return 64; }

    void SetUpScene(float turnDegrees) {
        gl.BeginFrame();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrthof(-1, 1, -1, 1, -1, 1);  // looking down -z from +z
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotatef(turnDegrees, 0, 1, 0);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
    }
    void Untextured() {
        glDisable(GL_TEXTURE_2D);
        glColor4f(1, 0, 0, 1);
    }
};

TEST_F(XbmDraw, FrontFacesTheFileBackIsCulled) {
    const std::vector<uint8_t> file = SquareFile();
    me_CXBM model;
    ASSERT_TRUE(model.ReadBody(file.data(), file.size()));
    SetUpScene(0);
    Untextured();
    model.BindArrays();
    model.Draw();
    EXPECT_EQ(gl.Pixel(32, 32), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(gl.Pixel(4, 4), (Rgba{0, 0, 0, 255}));

    SetUpScene(180);  // seen from behind
    Untextured();
    model.BindArrays();
    model.Draw();
    EXPECT_EQ(gl.Pixel(32, 32), (Rgba{0, 0, 0, 255}));
}

TEST_F(XbmDraw, TopOfTheFileIsTopOfTheImage) {
    const std::vector<uint8_t> file = SquareFile();
    me_CXBM model;
    ASSERT_TRUE(model.ReadBody(file.data(), file.size()));
    // 1 x 2 image uploaded top row first: red above green.
    const uint8_t pixels[8] = {255, 0, 0, 255, 0, 255, 0, 255};
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);

    SetUpScene(0);
    model.BindArrays();
    model.Draw();
    EXPECT_EQ(gl.Pixel(32, 20), (Rgba{255, 0, 0, 255}));  // upper half of the square
    EXPECT_EQ(gl.Pixel(32, 44), (Rgba{0, 255, 0, 255}));  // lower half
    glDeleteTextures(1, &tex);
}

TEST_F(XbmDraw, EmptyModelDrawsNothing) {
    me_CXBM model;
    SetUpScene(0);
    Untextured();
    model.BindArrays();
    model.Draw();
    EXPECT_EQ(gl.Pixel(32, 32), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
