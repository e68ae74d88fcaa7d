// Untyped JSON reads by object type, and the object serialisation behind Help::Object2Bytes.
#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

#include "avatar/AvatarRecords.h"
#include "frame/Help.h"
#include "frame/Json.h"
#include "platform/Log.h"

namespace {

using Tavimo::Characters::CharacterData;
using Tavimo::Characters::FeatureData;

// Has a field list but is never registered: RegisterRecordTypes does not cover it. TypeOf and
// ToJson throw invalid_argument for it below, so the macro alone is not enough to make a type
// usable as an untyped object.
struct Unregistered {
    int x = 0;
};
QFRAME_JSON_RECORD(Unregistered, x)

class JsonObjects : public ::testing::Test {
protected:
    // Runs before each test, so one process calls RegisterRecordTypes several times and
    // registering again has to be harmless. Lookups by name depend on it.
    void SetUp() override { Tavimo::Characters::RegisterRecordTypes(); }
};

TEST_F(JsonObjects, ToObjectByTypeReadsTheRegisteredRecord) {
    const auto& type = QFrame::Json::TypeOf<CharacterData>();
    EXPECT_EQ(type.name, "Tavimo::Characters::CharacterData");
    // Compares addresses, not contents: the lookup by name must return the very descriptor that
    // TypeOf hands out.
    EXPECT_EQ(QFrame::Json::FindType("Tavimo::Characters::CharacterData"), &type);

    // The feature has no "path" and the record has an extra "unknown" member. The read must leave
    // the first as an empty string and ignore the second.
    const std::string json = R"js({"gender":1,"feature":[{"type":102,"name":"hair","color":"RGBA(1, 0, 0, 1)"}],"unknown":[1]})js";
    std::any byType = QFrame::Json::ToObject(type, json);
    std::any byName = QFrame::Json::ToObject("Tavimo::Characters::CharacterData", json);
    for (const std::any* obj : {&byType, &byName}) {
        // Given a pointer, any_cast returns null on a type mismatch instead of throwing, so the
        // ASSERT below can stop before d is used.
        const auto* d = std::any_cast<CharacterData>(obj);
        ASSERT_TRUE(d);
        EXPECT_TRUE(d->isMale());
        ASSERT_EQ(d->feature.size(), 1u);
        EXPECT_EQ(d->feature[0]->name, "hair");
        EXPECT_EQ(d->feature[0]->path, "");
        EXPECT_EQ(d->feature[0]->color, "RGBA(1, 0, 0, 1)");
    }
    auto feature = QFrame::Json::ToObject("Tavimo::Characters::FeatureData", R"({"type":305,"path":"p"})");
    ASSERT_TRUE(std::any_cast<FeatureData>(&feature));
    EXPECT_EQ(std::any_cast<FeatureData>(feature).type, 305);
    // Output lists the fields in one fixed order and includes the empty ones, so the exact text
    // can be compared although the input held only two members.
    EXPECT_EQ(QFrame::Json::ToJson(feature), R"({"type":305,"name":"","path":"p","color":""})");
}

TEST_F(JsonObjects, ToObjectErrorsReachTheCaller) {
    // An unknown type name is the registry's error, invalid_argument. Broken text, an array in
    // place of an object and a string in place of a number come through as nlohmann exceptions,
    // unwrapped.
    EXPECT_THROW(QFrame::Json::ToObject("Tavimo::Characters::NoSuchRecord", "{}"), std::invalid_argument);
    EXPECT_THROW(QFrame::Json::ToObject("Tavimo::Characters::CharacterData", "{\"gender\":"), nlohmann::json::exception);
    EXPECT_THROW(QFrame::Json::ToObject("Tavimo::Characters::CharacterData", "[1,2]"), nlohmann::json::exception);
    EXPECT_THROW(QFrame::Json::ToObject("Tavimo::Characters::CharacterData", R"({"gender":"one"})"),
                 nlohmann::json::exception);
    EXPECT_THROW(QFrame::Json::TypeOf<Unregistered>(), std::invalid_argument);
    EXPECT_THROW(QFrame::Json::ToJson(std::any(Unregistered{})), std::invalid_argument);
    EXPECT_THROW(QFrame::Json::ToJson(std::any()), std::invalid_argument);
}

TEST_F(JsonObjects, ReplacedBackEndServesTheUntypedRead) {
    struct Counting : QFrame::JsonHelper {
        int parses = 0;
        QFrame::OrderedJson Parse(const std::string& json) override {
            ++parses;
            return QFrame::JsonHelper::Parse(json);
        }
    };
    auto helper = std::make_shared<Counting>();
    // The helper is shared by the whole process. With none set, a read throws runtime_error, so
    // the default must be put back at the end or later tests would fail too. EXPECT carries on
    // after a failure and still gets there; an ASSERT would return early.
    QFrame::Json::SetJsonHelper(helper);
    QFrame::Json::ToObject("Tavimo::Characters::FeatureData", "{}");
    EXPECT_EQ(helper->parses, 1);
    QFrame::Json::SetJsonHelper(nullptr);
    EXPECT_THROW(QFrame::Json::ToObject("Tavimo::Characters::FeatureData", "{}"), std::runtime_error);
    QFrame::Json::SetJsonHelper(std::make_shared<QFrame::JsonHelper>());
}

TEST_F(JsonObjects, Object2BytesRoundTripsRegisteredRecords) {
    platform::LogCapture log;
    CharacterData d;
    d.gender = 1;
    d.custom = 9;
    d.feature.push_back(FeatureData{102, "名字", "a/b", "RGBA(0.1, 0.2, 0.3, 1.000)"});
    // An empty entry must keep its place in the list: the copy has to hold two features, the
    // second still without a value.
    d.feature.push_back(std::nullopt);

    auto bytes = Help::Object2Bytes(d);
    EXPECT_EQ(log.Count(platform::LogLevel::Info, "转byte流"), 1);
    ASSERT_FALSE(bytes.empty());
    // The form: CBOR of the type name and the record.
    auto form = QFrame::OrderedJson::from_cbor(bytes);
    EXPECT_EQ(form["type"], "Tavimo::Characters::CharacterData");
    EXPECT_EQ(form["value"]["custom"], 9);

    std::any back = QFrame::Json::ObjectFromBytes(bytes);
    const auto* copy = std::any_cast<CharacterData>(&back);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->gender, 1);
    EXPECT_EQ(copy->custom, 9);
    ASSERT_EQ(copy->feature.size(), 2u);
    EXPECT_EQ(copy->feature[0]->name, "名字");
    EXPECT_EQ(copy->feature[0]->color, "RGBA(0.1, 0.2, 0.3, 1.000)");
    EXPECT_FALSE(copy->feature[1]);
}

// Object2Bytes does not let the serialiser's exception out: the caller gets an empty vector and
// one error line per failed call, here one for the unregistered type and one for the empty any.
TEST_F(JsonObjects, Object2BytesOfWhatCannotBeSerialisedIsEmptyAndLogged) {
    platform::LogCapture log;
    EXPECT_TRUE(Help::Object2Bytes(Unregistered{3}).empty());
    EXPECT_TRUE(Help::Object2Bytes(std::any()).empty());
    EXPECT_EQ(log.Count(platform::LogLevel::Error, "Help::Object2Bytes cannot serialise"), 2);

    struct BadBytes {
        std::vector<std::uint8_t> bytes;
        bool cborError;
    };
    // The first two inputs cannot be read as CBOR at all. The other three decode well but are not
    // a valid form: an array, a type name nobody registered, and a type that is a number. Those
    // must raise invalid_argument, not a JSON exception.
    const BadBytes cases[] = {
        {{}, true},
        {{0xff, 0x00}, true},
        {QFrame::OrderedJson::to_cbor(QFrame::OrderedJson::array({1})), false},
        {QFrame::OrderedJson::to_cbor({{"type", "Nope"}, {"value", 1}}), false},
        {QFrame::OrderedJson::to_cbor({{"type", 5}, {"value", 1}}), false},
    };
    for (const auto& c : cases) {
        if (c.cborError) {
            EXPECT_THROW(QFrame::Json::ObjectFromBytes(c.bytes), nlohmann::json::exception);
        } else {
            EXPECT_THROW(QFrame::Json::ObjectFromBytes(c.bytes), std::invalid_argument);
        }
    }
}

}  // namespace
