// The font warm-up loads fontconfig's configuration without the template
// folder: every face the client draws with must come out of it exactly as out
// of fontconfig's own FcInit, with the same rendering settings and the same
// fallbacks.
#include "platform/fontwarmup_p.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

namespace {

struct ConfigDeleter {
    void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FontSetDeleter {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
using Config = std::unique_ptr<FcConfig, ConfigDeleter>;
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;
using FontSet = std::unique_ptr<FcFontSet, FontSetDeleter>;

// The pattern as Qt asks for it: the configuration's substitutions and the
// defaults applied.
Pattern request(FcConfig* config, const std::string& name)
{
    Pattern p(FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str())));
    FcConfigSubstitute(config, p.get(), FcMatchPattern);
    FcDefaultSubstitute(p.get());
    return p;
}

Pattern match(FcConfig* config, const std::string& name)
{
    const Pattern p = request(config, name);
    FcResult result = FcResultNoMatch;
    return Pattern(FcFontMatch(config, p.get(), &result));
}

std::string text(FcPattern* p, const char* object)
{
    FcChar8* value = nullptr;
    if (!p || FcPatternGetString(p, object, 0, &value) != FcResultMatch)
        return {};
    return reinterpret_cast<const char*>(value);
}

// The files of the fallback list in order, as Qt's fallbacks for the name.
std::string fallbackFiles(FcConfig* config, const std::string& name)
{
    const Pattern p = request(config, name);
    FcResult result = FcResultNoMatch;
    const FontSet set(FcFontSort(config, p.get(), FcFalse, nullptr, &result));
    std::string files;
    for (int i = 0; set && i < set->nfont; ++i)
        files += text(set->fonts[i], FC_FILE) + "\n";
    return files;
}

class FontWarmUpConfigurationTest : public ::testing::TestWithParam<const char*> {
protected:
    static void SetUpTestSuite()
    {
        ours.reset(platform::fontwarmup::loadDefaultConfiguration());
        theirs.reset(FcInitLoadConfigAndFonts());
    }
    static void TearDownTestSuite()
    {
        ours.reset();
        theirs.reset();
    }

    static Config ours;
    static Config theirs;
};

Config FontWarmUpConfigurationTest::ours;
Config FontWarmUpConfigurationTest::theirs;

TEST_P(FontWarmUpConfigurationTest, MatchesAsFontconfigItselfWould)
{
    ASSERT_TRUE(ours) << "the default configuration did not load";
    ASSERT_TRUE(theirs);
    const Pattern a = match(ours.get(), GetParam());
    const Pattern b = match(theirs.get(), GetParam());
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(FcPatternEqual(a.get(), b.get()))
        << text(a.get(), FC_FILE) << " (" << text(a.get(), FC_STYLE) << ") against " << text(b.get(), FC_FILE) << " ("
        << text(b.get(), FC_STYLE) << ")";
    EXPECT_EQ(fallbackFiles(ours.get(), GetParam()), fallbackFiles(theirs.get(), GetParam()));
}

// The client's face (app/lookandfeel.h) at 9 points from 96 to 192 DPI,
// regular and bold, and the generic families Qt falls back on for Chinese.
INSTANTIATE_TEST_SUITE_P(
    ClientFaces, FontWarmUpConfigurationTest,
    ::testing::Values("Noto Sans CJK SC:pixelsize=12", "Noto Sans CJK SC:pixelsize=15",
                      "Noto Sans CJK SC:pixelsize=18", "Noto Sans CJK SC:pixelsize=24",
                      "Noto Sans CJK SC:bold:pixelsize=12", "Noto Sans CJK SC:bold:pixelsize=24",
                      "Noto Sans CJK SC,sans-serif:lang=zh-cn:pixelsize=12", "sans-serif:lang=zh-cn:pixelsize=12",
                      "sans-serif:pixelsize=12", "monospace:pixelsize=12"),
    [](const ::testing::TestParamInfo<const char*>& row) {
        std::string name;
        for (const char* c = row.param; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

TEST(FontWarmUpConfiguration, FindsTheClientsFace)
{
    const Config ours(platform::fontwarmup::loadDefaultConfiguration());
    ASSERT_TRUE(ours);
    const Pattern m = match(ours.get(), "Noto Sans CJK SC:pixelsize=12");
    ASSERT_TRUE(m);
    bool found = false;
    FcChar8* family = nullptr;
    for (int i = 0; FcPatternGetString(m.get(), FC_FAMILY, i, &family) == FcResultMatch; ++i)
        found = found || std::string(reinterpret_cast<const char*>(family)) == "Noto Sans CJK SC";
    EXPECT_TRUE(found) << text(m.get(), FC_FILE) << " (fonts-noto-cjk is installed)";
}

} // namespace
