#pragma once
// What the sample content holds, as data: one line per item. Adding an item is adding a line here; its look
// comes from the builder of its part type, steered by the line's colours and style number.
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

namespace tavimo_content {

struct Item {
    Item() = default;
    Item(std::string sex_, std::string part_, std::string name_, glm::vec4 colour_, glm::vec4 accent_, int style_ = 0,
         std::string category_ = {}, std::string extra_ = {})
        : sex(std::move(sex_)), part(std::move(part_)), name(std::move(name_)), colour(colour_), accent(accent_),
          style(style_), category(std::move(category_)), extra(std::move(extra_)) {}

    std::string sex;     // "female" or "male"
    std::string part;    // the part text: "top", "haircut", "eyeshape", ... or "suit"
    std::string name;    // bundle name (and asset name inside its pack)
    glm::vec4 colour{1};  // main colour of the look (garment cloth, hair tint in the icon, iris, lips ...)
    glm::vec4 accent{1};  // second colour (stripes, soles, lenses ...)
    int style = 0;       // which variant of the part's shape
    std::string category;  // suits: the category ("parent_name") they are listed under
    std::string extra;     // suits: "hidehair" or ""
};

const std::vector<Item>& Catalogue();

// Colour palettes of the feature lists ("color" member), 8-bit channels.
struct Palette {
    std::string part;
    std::vector<glm::ivec4> colours;
};
const std::vector<Palette>& Palettes();
// Skin colours of the "skincolor" list.
const std::vector<glm::ivec4>& SkinColours();

// Scenario packs and built-in scenarios: body clip style and length in seconds.
struct ScenarioItem {
    std::string sex;
    std::string name;
    int motion = 0;      // 0 idle sway, 1 wave, 2 turn and pose
    float seconds = 2;
    bool gif = true;     // a GIF pack (else a built-in idle scenario)
};
const std::vector<ScenarioItem>& Scenarios();

// AR scenarios: packs the host names by path (the template is named as the pack file), and the built-in
// scenario of each sex that an empty path plays. Music: `notes` in semitones from A4, over the clip.
struct ArScenarioItem {
    std::string sex;
    std::string name;
    int motion = 1;
    float seconds = 2;
    bool builtIn = false;
    std::vector<int> notes;
    glm::vec4 propColour{1};
};
const std::vector<ArScenarioItem>& ArScenarios();

}  // namespace tavimo_content
