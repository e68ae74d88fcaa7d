/*
 * Holds the fixed tables that describe the avatar content: wearable and facial items, the colours
 * offered for them, skin tones, and the plain and AR scenarios. Each function builds its table on
 * the first call and returns a const reference to that same table from then on, so callers may
 * keep the reference while the program runs and nobody can alter the data through it. The tables
 * are tied together by plain strings and repeated colour values, not by pointers, so an edit in
 * one may need a matching edit in another.
 */
#include "content/Catalogue.h"

#include "content/Paint.h"

namespace tavimo_content {

// Rows are grouped by sex and then by part, three to a part except for two suits per sex. The
// parts differ between the sexes: eyemakeup and eyelash appear only for female, beard only for
// male. A name alone is not a unique key, because "eyes_a000" is listed for both sexes; sex, part
// and name together are.
const std::vector<Item>& Catalogue() {
    // The style number is not the row's position in its group. The male bottoms use 0, 2 and 3,
    // and two male shoes share style 0 and differ only in name and colours. Rows that stop after
    // the style leave category and extra at their defaults; only suits set a category, and only
    // "g_a115" sets an extra. The "none" eyemakeup has alpha 0 in both colours, so it stands for
    // an empty choice while still being an ordinary row.
    static const std::vector<Item> items = {
        // sex, part, name, colour, accent, style, category, extra
        {"female", "top", "g_top_a001", Rgb(244, 132, 118), Rgb(255, 255, 255), 0},
        {"female", "top", "g_top_a002", Rgb(126, 204, 178), Rgb(255, 255, 255), 1},
        {"female", "top", "g_top_a003", Rgb(250, 214, 96), Rgb(255, 255, 255), 2},
        {"female", "bottom", "g_bottom_a001", Rgb(96, 128, 186), Rgb(70, 96, 150), 0},
        {"female", "bottom", "g_bottom_a002", Rgb(240, 150, 186), Rgb(255, 220, 232), 1},
        {"female", "bottom", "g_bottom_a003", Rgb(64, 72, 110), Rgb(40, 44, 70), 2},
        {"female", "shoe", "g_shoes_a001", Rgb(246, 246, 246), Rgb(210, 80, 80), 0},
        {"female", "shoe", "g_shoes_a002_highheel", Rgb(206, 52, 64), Rgb(60, 20, 24), 1},
        {"female", "shoe", "g_shoes_a003", Rgb(140, 94, 60), Rgb(70, 44, 28), 2},
        {"female", "head", "g_head_a", Rgb(252, 209, 211), Rgb(0, 0, 0), 0},
        {"female", "head", "g_head_b", Rgb(252, 209, 211), Rgb(0, 0, 0), 1},
        {"female", "head", "g_head_c", Rgb(252, 209, 211), Rgb(0, 0, 0), 2},
        {"female", "haircut", "g_hair_a082", Rgb(100, 69, 48), Rgb(0, 0, 0), 1},
        {"female", "haircut", "g_hair_a083", Rgb(100, 69, 48), Rgb(0, 0, 0), 2},
        {"female", "haircut", "g_hair_a084", Rgb(100, 69, 48), Rgb(0, 0, 0), 3},
        {"female", "eyebrow", "g_eyebrow_a007", Rgb(100, 69, 48), Rgb(0, 0, 0), 0},
        {"female", "eyebrow", "g_eyebrow_a008", Rgb(100, 69, 48), Rgb(0, 0, 0), 1},
        {"female", "eyebrow", "g_eyebrow_a009", Rgb(100, 69, 48), Rgb(0, 0, 0), 2},
        {"female", "eyeball", "eyes_a000", Rgb(255, 255, 255), Rgb(30, 30, 40), 0},
        {"female", "eyeball", "g_eyes_a001", Rgb(255, 255, 255), Rgb(30, 30, 40), 1},
        {"female", "eyeball", "g_eyes_a002", Rgb(255, 255, 255), Rgb(30, 30, 40), 2},
        {"female", "glass", "g_glasses_a000", Rgb(0, 0, 0), Rgb(0, 0, 0), 0},
        {"female", "glass", "g_glasses_a001", Rgb(30, 30, 30), Rgb(210, 230, 250), 1},
        {"female", "glass", "g_glasses_a002", Rgb(150, 90, 50), Rgb(60, 60, 80), 2},
        {"female", "mouth", "g_mouth_a000", Rgb(255, 255, 255), Rgb(0, 0, 0), 0},
        {"female", "mouth", "g_mouth_a001", Rgb(255, 255, 255), Rgb(0, 0, 0), 1},
        {"female", "mouth", "g_mouth_a002", Rgb(255, 255, 255), Rgb(0, 0, 0), 2},
        {"female", "eyeshape", "g_eyep_a", Rgb(252, 209, 211), Rgb(0, 0, 0), 0},
        {"female", "eyeshape", "g_eyep_b", Rgb(252, 209, 211), Rgb(0, 0, 0), 1},
        {"female", "eyeshape", "g_eyep_c", Rgb(252, 209, 211), Rgb(0, 0, 0), 2},
        {"female", "eyemakeup", "none", Rgb(0, 0, 0, 0), Rgb(0, 0, 0, 0), 0},
        {"female", "eyemakeup", "g_eyemakeup_a001", Rgb(190, 120, 200), Rgb(0, 0, 0), 1},
        {"female", "eyemakeup", "g_eyemakeup_a002", Rgb(120, 170, 220), Rgb(0, 0, 0), 2},
        {"female", "eyelash", "g_eyelash00", Rgb(0, 0, 0), Rgb(0, 0, 0), 0},
        {"female", "eyelash", "g_eyelash01", Rgb(0, 0, 0), Rgb(0, 0, 0), 1},
        {"female", "eyelash", "g_eyelash02", Rgb(0, 0, 0), Rgb(0, 0, 0), 2},
        {"female", "suit", "g_a114", Rgb(250, 170, 150), Rgb(96, 128, 186), 0, "g_casual", ""},
        {"female", "suit", "g_a115", Rgb(150, 120, 210), Rgb(40, 40, 60), 1, "g_party", "hidehair"},

        {"male", "top", "b_top_a001", Rgb(92, 150, 214), Rgb(255, 255, 255), 0},
        {"male", "top", "b_top_a002", Rgb(120, 170, 100), Rgb(255, 255, 255), 1},
        {"male", "top", "b_top_a003", Rgb(230, 120, 60), Rgb(255, 255, 255), 2},
        {"male", "bottom", "b_bottom_a001", Rgb(70, 86, 120), Rgb(50, 60, 90), 0},
        {"male", "bottom", "b_bottom_a002", Rgb(194, 170, 120), Rgb(150, 130, 90), 2},
        {"male", "bottom", "b_bottom_a003", Rgb(60, 60, 64), Rgb(40, 40, 44), 3},
        {"male", "shoe", "b_shoes_a001", Rgb(240, 240, 240), Rgb(60, 90, 160), 0},
        {"male", "shoe", "b_shoes_a002", Rgb(60, 40, 30), Rgb(30, 20, 16), 2},
        {"male", "shoe", "b_shoes_a003", Rgb(210, 60, 50), Rgb(250, 250, 250), 0},
        {"male", "head", "b_head_a", Rgb(252, 209, 211), Rgb(0, 0, 0), 0},
        {"male", "head", "b_head_b", Rgb(252, 209, 211), Rgb(0, 0, 0), 1},
        {"male", "head", "b_head_c", Rgb(252, 209, 211), Rgb(0, 0, 0), 2},
        {"male", "haircut", "b_hair_a022", Rgb(100, 69, 48), Rgb(0, 0, 0), 0},
        {"male", "haircut", "b_hair_a023", Rgb(100, 69, 48), Rgb(0, 0, 0), 4},
        {"male", "haircut", "b_hair_a024", Rgb(100, 69, 48), Rgb(0, 0, 0), 5},
        {"male", "eyebrow", "b_eyebrow_a011", Rgb(100, 69, 48), Rgb(0, 0, 0), 1},
        {"male", "eyebrow", "b_eyebrow_a012", Rgb(100, 69, 48), Rgb(0, 0, 0), 2},
        {"male", "eyebrow", "b_eyebrow_a013", Rgb(100, 69, 48), Rgb(0, 0, 0), 3},
        {"male", "eyeball", "eyes_a000", Rgb(255, 255, 255), Rgb(30, 30, 40), 0},
        {"male", "eyeball", "b_eyes_a001", Rgb(255, 255, 255), Rgb(30, 30, 40), 1},
        {"male", "eyeball", "b_eyes_a002", Rgb(255, 255, 255), Rgb(30, 30, 40), 2},
        {"male", "glass", "b_glasses_a000", Rgb(0, 0, 0), Rgb(0, 0, 0), 0},
        {"male", "glass", "b_glasses_a001", Rgb(30, 30, 30), Rgb(210, 230, 250), 3},
        {"male", "glass", "b_glasses_a002", Rgb(150, 90, 50), Rgb(60, 60, 80), 2},
        {"male", "mouth", "b_mouth_a000", Rgb(255, 255, 255), Rgb(0, 0, 0), 0},
        {"male", "mouth", "b_mouth_a001", Rgb(255, 255, 255), Rgb(0, 0, 0), 1},
        {"male", "mouth", "b_mouth_a002", Rgb(255, 255, 255), Rgb(0, 0, 0), 3},
        {"male", "beard", "b_beard_a000", Rgb(255, 255, 255), Rgb(0, 0, 0), 0},
        {"male", "beard", "b_beard_a001", Rgb(255, 255, 255), Rgb(0, 0, 0), 1},
        {"male", "beard", "b_beard_a002", Rgb(255, 255, 255), Rgb(0, 0, 0), 2},
        {"male", "eyeshape", "b_eyep_a", Rgb(252, 209, 211), Rgb(0, 0, 0), 0},
        {"male", "eyeshape", "b_eyep_b", Rgb(252, 209, 211), Rgb(0, 0, 0), 1},
        {"male", "eyeshape", "b_eyep_c", Rgb(252, 209, 211), Rgb(0, 0, 0), 2},
        {"male", "suit", "b_a329", Rgb(92, 150, 214), Rgb(70, 86, 120), 0, "b_casual", ""},
        {"male", "suit", "b_a330", Rgb(60, 60, 70), Rgb(40, 40, 44), 1, "b_smart", ""},
    };
    return items;
}

// Palettes are looked up by part and not by sex, so both sexes share them. The part strings must
// be spelled as in Catalogue. Parts such as top or shoe have no entry here, so code that searches
// this list has to cope with finding nothing.
const std::vector<Palette>& Palettes() {
    // Must come before the palettes, which copy it. Its first colour, 100, 69, 48, is also the
    // colour of the haircut and eyebrow rows in Catalogue, so change them together if those items
    // are to keep starting from a colour in the palette.
    static const std::vector<glm::ivec4> hair = {{100, 69, 48, 255},  {40, 32, 30, 255},  {170, 120, 70, 255},
                                                 {230, 196, 120, 255}, {180, 70, 50, 255}, {150, 150, 160, 255}};
    // Hair, eyebrows and beard take the same list, so a colour added above reaches all three. Each
    // entry holds its own copy, made once when the table is built.
    static const std::vector<Palette> palettes = {
        {"haircut", hair},
        {"eyebrow", hair},
        {"beard", hair},
        {"eyeball", {{92, 155, 219, 255}, {90, 150, 90, 255}, {120, 80, 50, 255}, {60, 60, 70, 255}, {150, 110, 190, 255}}},
        {"glass", {{0, 0, 0, 255}, {200, 60, 60, 255}, {60, 90, 170, 255}, {190, 150, 60, 255}}},
        {"mouth", {{221, 62, 122, 255}, {237, 152, 153, 255}, {200, 80, 70, 255}, {180, 100, 120, 255}}},
    };
    return palettes;
}

// The first tone, 252, 209, 211, is repeated in the head and eyeshape rows of Catalogue, and the
// second, 243, 203, 202, in the skin material of BuildBodyRig. Those are separate literals, so an
// edit here does not reach them.
const std::vector<glm::ivec4>& SkinColours() {
    // Channels run from 0 to 255, alpha included, as in the palettes.
    static const std::vector<glm::ivec4> skins = {{252, 209, 211, 255}, {243, 203, 202, 255}, {240, 196, 160, 255},
                                                  {214, 160, 120, 255}, {170, 116, 84, 255},  {112, 74, 54, 255}};
    return skins;
}

// Both sexes have the same three kinds of row: a default animation, a wave and an avatar gallery.
// The third value follows the kind, 0, 1 and 2 in that order, and matching rows also share their
// fourth value, so a change for one sex usually needs its twin changed too.
const std::vector<ScenarioItem>& Scenarios() {
    // The last flag is false for the two default animations and true for the rows whose names
    // start with "gif_"; a new row has to set it by hand, since nothing here derives it from the
    // name.
    static const std::vector<ScenarioItem> s = {
        {"female", "FemaleDefaultAnimation", 0, 2.0f, false},
        {"male", "MaleDefaultAnimation", 0, 2.0f, false},
        {"female", "gif_female_wave", 1, 2.0f, true},
        {"female", "gif_female_avatar_gallery", 2, 1.5f, true},
        {"male", "gif_male_wave", 1, 2.0f, true},
        {"male", "gif_male_avatar_gallery", 2, 1.5f, true},
    };
    return s;
}

// BuildArScenarioTemplate names its template after the row's name, so names must stay distinct.
// The sexes are not symmetrical here: female has a dance and a pose, male only a dance, so code
// should not expect a male row for each female one.
const std::vector<ArScenarioItem>& ArScenarios() {
    // The number lists differ in length, from four to eight entries. Read as semitones from A4,
    // the way WavTune takes its notes, -12 is 220 Hz and 12 is 880 Hz, and since notes share the
    // time equally, a shorter list gives longer notes. The closing colour uses channels from 0 to
    // 1, unlike the 0 to 255 of the palettes, so values cannot be copied across without dividing
    // by 255.
    static const std::vector<ArScenarioItem> s = {
        {"female", "ar_female_dance", 1, 2.0f, false, {0, 4, 7, 12, 7, 4, 0, -5}, {1.0f, 0.55f, 0.7f, 1}},
        {"female", "ar_female_pose", 2, 1.5f, false, {3, 7, 10, 15, 10, 7}, {0.7f, 0.5f, 1.0f, 1}},
        {"male", "ar_male_dance", 1, 2.0f, false, {-5, -1, 2, 7, 2, -1, -5, -12}, {0.4f, 0.75f, 1.0f, 1}},
        {"female", "FemaleArRs", 0, 2.0f, true, {0, 7, 4, 7}, {1.0f, 0.85f, 0.4f, 1}},
        {"male", "MaleArRs", 0, 2.0f, true, {-12, -5, -8, -5}, {0.5f, 0.9f, 0.6f, 1}},
    };
    return s;
}

}  // namespace tavimo_content
