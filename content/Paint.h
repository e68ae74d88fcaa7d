#pragma once
// A tiny RGBA canvas for the generated textures and icons: filled shapes with soft edges, painted over.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/assets/Texture.h"

namespace tavimo_content {

class Canvas {
public:
    Canvas(int width, int height, glm::vec4 fill = glm::vec4(0));
    int width() const { return w_; }
    int height() const { return h_; }

    // Coordinates are in pixels, y down.
    void Ellipse(glm::vec2 c, glm::vec2 r, glm::vec4 colour);
    void Rect(glm::vec2 min, glm::vec2 max, glm::vec4 colour, float cornerRadius = 0);
    void Line(glm::vec2 a, glm::vec2 b, float width, glm::vec4 colour);
    // An arc of the ellipse c,r from angle a0 to a1 (degrees, 0 = +x, clockwise on screen as y is down).
    void Arc(glm::vec2 c, glm::vec2 r, float a0, float a1, float width, glm::vec4 colour);
    // Horizontal bands of a second colour every `period` pixels (stripes), over the whole canvas.
    void Stripes(float period, float width, glm::vec4 colour);

    std::vector<uint8_t> Png() const;
    std::shared_ptr<platform::Texture2D> Texture(const std::string& name) const;

private:
    void Blend(int x, int y, glm::vec4 c, float coverage);
    int w_, h_;
    std::vector<glm::vec4> px_;
};

glm::vec4 Rgb(int r, int g, int b, int a = 255);
glm::vec4 Shade(glm::vec4 c, float factor);  // darker below 1, lighter above

}  // namespace tavimo_content
