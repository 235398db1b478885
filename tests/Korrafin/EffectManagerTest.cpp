// The effect library: the table's names and order, fresh copies per caller, the filter chain,
// and each effect changing a small generated picture as its name promises.
#include "Korrafin/Effect/ArrayFilter.h"
#include "Korrafin/Effect/EffectManager.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <functional>

using pf::image::Image;

namespace {

struct Px {
    // The bytes are widened to int so that sums and differences of channels can't wrap.
    int r, g, b, a;
    int sum() const { return r + g + b; }
    // Largest channel minus smallest: 0 for a pure grey, 160 for the ramp colour (200, 70, 40).
    // The checks use it as a measure of how colourful a pixel is.
    int spread() const { return std::max({r, g, b}) - std::min({r, g, b}); }
};

// Reads the stored bytes directly, so colours come back premultiplied. It expects four bytes per
// pixel in RGBA order and checks neither the format nor that x and y lie inside the picture.
Px px(const QImage& img, int x, int y)
{
    const uchar* p = img.constScanLine(y) + 4 * x;
    return {p[0], p[1], p[2], p[3]};
}

// 64 x 48, top-left origin in QImage terms: a red-to-yellow ramp on the left half, middle grey
// on the right half with a white square in its upper part.
QImage picture()
{
    QImage img(64, 48, QImage::Format_RGBA8888_Premultiplied);
    // Green climbs from 20 at x = 0 to 175 at x = 31, so the ramp's test point at x = 10 is (200,
    // 70, 40).
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 32; ++x)
            img.setPixelColor(x, y, QColor(200, 20 + 5 * x, 40));
    QPainter p(&img);
    // The loop above leaves columns 32 to 63 unset; this fill defines them. It must precede the
    // white square, which would otherwise be painted over.
    p.fillRect(32, 0, 32, 48, QColor(128, 128, 128));
    p.fillRect(44, 6, 8, 8, Qt::white);
    return img;
}

// The filter object keeps the input it is given here, so a filter used twice simply has its input
// replaced. Rendering covers the input's rectangle only, which cuts off whatever an effect spreads
// beyond it.
QImage applyFilter(const std::shared_ptr<pf::image::Filter>& filter, const QImage& in)
{
    filter->setInputImage(Image::fromQImage(in));
    return filter->outputImage().render(QRectF(0, 0, in.width(), in.height()));
}

// A point in the ramp, one in the grey, one in the white square.
constexpr int kRampX = 10, kRampY = 30, kGreyX = 40, kGreyY = 36, kWhiteX = 47, kWhiteY = 9;

} // namespace

TEST(EffectManager, NamesInTableOrder)
{
    const QStringList names = EffectManager::allFilterNames();
    const QStringList expected = {"1935",        "1955",         "1960",          "1970",      "Color Invert",
                                  "Exposure",    "Blur",         "Sharpen",       "Vibrance",  "Big Softie",
                                  "SpotLight",   "Line Screen",  "Black White",   "Blackout B&W",
                                  "Color Control", "Monochrome", "Glow",          "Gloom",     "Bloom",
                                  "Pixellate",   "Bright",       "Copper",        "Classical", "New Effection"};
    // List equality covers order as well as content, so moving an entry fails just like renaming
    // one.
    EXPECT_EQ(names, expected);
    EXPECT_EQ(EffectManager::manager(), EffectManager::manager());
    EXPECT_EQ(EffectManager::allFilters().size(), 24u);
    // An unknown name must give a null pointer, not some default effect.
    EXPECT_FALSE(EffectManager::filterWithName(QStringLiteral("Sepia")));
}

TEST(EffectManager, EveryCallerGetsItsOwnFilters)
{
    // The cast gives access to the inner filters, which the comparisons below need.
    auto a = std::dynamic_pointer_cast<ArrayFilter>(EffectManager::filterWithName(QStringLiteral("Glow")));
    auto b = std::dynamic_pointer_cast<ArrayFilter>(EffectManager::filterWithName(QStringLiteral("Glow")));
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    ASSERT_EQ(a->filters().size(), 2u);
    ASSERT_EQ(b->filters().size(), 2u);
    // Two distinct outer objects could still share their inner filters, and a value set through
    // one would then show up in the other. The members are therefore compared too.
    for (size_t i = 0; i < 2; ++i)
        EXPECT_NE(a->filters()[i], b->filters()[i]);
    // changing one copy leaves the table alone
    a->filters()[1]->setValue(pf::image::kInputBrightnessKey, 0.9);
    // Looked up after the change to 0.9. Had the table handed out its own filters, this copy would
    // read 0.9 instead of 0.25.
    auto c = std::dynamic_pointer_cast<ArrayFilter>(EffectManager::filterWithName(QStringLiteral("Glow")));
    EXPECT_NEAR(c->filters()[1]->number(pf::image::kInputBrightnessKey), 0.25, 1e-6);
}

TEST(EffectManager, ArrayFilterChainsAndIsRegistered)
{
    // The result is dropped: the call comes first so that the manager's setup is done before the
    // class is looked up by name.
    EffectManager::manager();
    auto byName = pf::image::Filter::filterWithName(QStringLiteral("ArrayFilter"));
    ASSERT_TRUE(std::dynamic_pointer_cast<ArrayFilter>(byName));
    EXPECT_EQ(pf::image::Filter::attributesOfFilterName(QStringLiteral("ArrayFilter")).displayName,
              QStringLiteral("Array Filter"));

    const QImage in = picture();
    // no filters: the input unchanged
    EXPECT_EQ(applyFilter(byName, in), in);

    // "Blackout B&W" is grey 0.6 monochrome followed by 2.5478 EV
    auto mono = pf::image::Filter::filterWithName(QStringLiteral("ColorMonochrome"));
    mono->setValue(pf::image::kInputColorKey, QColor::fromRgbF(0.6f, 0.6f, 0.6f, 1));
    mono->setValue(pf::image::kInputIntensityKey, 1.0);
    auto exposure = pf::image::Filter::filterWithName(QStringLiteral("ExposureAdjust"));
    // Widening the float literal keeps its single-precision rounding, which differs slightly from
    // the double 2.5478.
    exposure->setValue(pf::image::kInputEVKey, double(2.5478f));
    // Each step is rendered to bytes before the next one starts, whereas a chain may pass its
    // result on unrounded. The comparison below allows two levels for that.
    const QImage stepwise = applyFilter(exposure, applyFilter(mono, in));
    const QImage blackout = applyFilter(EffectManager::filterWithName(QStringLiteral("Blackout B&W")), in);
    // Two points lie in the ramp, with green at 70 and 30, and one in the flat grey.
    for (auto [x, y] : {std::pair{kRampX, kRampY}, {kGreyX, kGreyY}, {2, 2}}) {
        EXPECT_NEAR(px(blackout, x, y).r, px(stepwise, x, y).r, 2);
        EXPECT_NEAR(px(blackout, x, y).g, px(stepwise, x, y).g, 2);
    }
}

TEST(EffectManager, EachEffectChangesThePictureAsNamed)
{
    const QImage in = picture();
    // These are (200, 70, 40) and (128, 128, 128), so the sums used as baselines below are 310 and
    // 384 and the ramp's spread is 160.
    const Px ramp = px(in, kRampX, kRampY), grey = px(in, kGreyX, kGreyY);
    using Check = std::function<void(const QImage&)>;
    auto isGrey = [](const Px& p) { return p.spread() <= 2; };
    // Allows three levels per channel and leaves alpha out; the loop at the end looks at alpha
    // separately.
    auto near = [](const Px& p, int r, int g, int b) {
        EXPECT_NEAR(p.r, r, 3);
        EXPECT_NEAR(p.g, g, 3);
        EXPECT_NEAR(p.b, b, 3);
    };
    // Pairs each effect name with a check of its output. The lambdas capture the locals above by
    // reference, so they may only run inside this test. Expected values follow from the two sample
    // colours: inverting (200, 70, 40) gives (55, 185, 215), and Exposure multiplies even the blue
    // of 40 past 255, so white is expected.
    const std::vector<std::pair<QString, Check>> checks = {
        {"1935", [&](const QImage& o) { EXPECT_TRUE(isGrey(px(o, kRampX, kRampY))); }},
        {"1955",
         [&](const QImage& o) {
             EXPECT_TRUE(isGrey(px(o, kRampX, kRampY)));
             // The grey must rise from a sum of 384 to above 484, roughly 34 levels per channel.
             EXPECT_GT(px(o, kGreyX, kGreyY).sum(), grey.sum() + 100);
         }},
        {"1960",
         [&](const QImage& o) {
             // The limit is 160 * 1.407 * 0.9, about 202, so the result may be more colourful than
             // the input, but only up to that point.
             EXPECT_LT(px(o, kRampX, kRampY).spread(), ramp.spread() * 1.407 * 0.9);
             EXPECT_GT(px(o, kGreyX, kGreyY).sum(), grey.sum());
         }},
        {"1970", [&](const QImage& o) { EXPECT_GT(px(o, kGreyX, kGreyY).sum(), grey.sum()); }},
        {"Color Invert", [&](const QImage& o) { near(px(o, kRampX, kRampY), 255 - ramp.r, 255 - ramp.g, 255 - ramp.b); }},
        {"Exposure", [&](const QImage& o) { near(px(o, kRampX, kRampY), 255, 255, std::min(255, ramp.b * 8)); }},
        {"Blur",
         [&](const QImage& o) {
             // the grey just right of the ramp border takes on some red
             const Px edge = px(o, 33, 24);
             // Red is 200 left of the border and 128 right of it, so an even mix is 164. The two
             // bounds rule out both unmixed colours.
             EXPECT_GT(edge.r, 140);
             EXPECT_LT(edge.r, 190);
         }},
        {"Sharpen",
         [&](const QImage& o) {
             // the grey beside the white square darkens, the flat grey stays
             EXPECT_LT(px(o, 43, 9).sum(), grey.sum() - 30);
             near(px(o, kGreyX, kGreyY), 128, 128, 128);
         }},
        {"Vibrance", [&](const QImage& o) { EXPECT_GT(px(o, kRampX, kRampY).spread(), ramp.spread()); }},
        {"Big Softie", [&](const QImage& o) { EXPECT_LT(px(o, kRampX, kRampY).spread(), ramp.spread()); }},
        {"SpotLight", [&](const QImage& o) { EXPECT_GT(px(o, kGreyX, kGreyY).sum(), grey.sum() * 3 / 2); }},
        {"Line Screen",
         [&](const QImage& o) {
             int dark = 0, light = 0;
             // Starts below the white square, which ends at row 13. The column is flat grey in the
             // input, so both dark and light pixels can only come from the effect's pattern.
             for (int y = 16; y < 48; ++y) {
                 const Px p = px(o, kGreyX, y);
                 EXPECT_TRUE(isGrey(p));
                 // The comparison adds 1 or 0; values from 80 to 175 count as neither dark nor
                 // light.
                 dark += p.r < 80;
                 light += p.r > 175;
             }
             EXPECT_GT(dark, 2);
             EXPECT_GT(light, 2);
         }},
        {"Black White",
         [&](const QImage& o) {
             EXPECT_TRUE(isGrey(px(o, kRampX, kRampY)));
             near(px(o, kGreyX, kGreyY), 154, 154, 154);
         }},
        {"Blackout B&W",
         [&](const QImage& o) {
             EXPECT_TRUE(isGrey(px(o, kRampX, kRampY)));
             // Even 0.6 of 128, about 77, passes 255 once multiplied by 2^2.5478, about 5.85, so
             // the grey clips to white.
             near(px(o, kGreyX, kGreyY), 255, 255, 255);
         }},
        {"Color Control",
         [&](const QImage& o) {
             // half a turn of hue: the red-dominant ramp turns blue/green dominant
             const Px p = px(o, kRampX, kRampY);
             EXPECT_LT(p.r, p.b);
             // Grey has no hue to turn, so it must come through unchanged.
             near(px(o, kGreyX, kGreyY), 128, 128, 128);
         }},
        {"Monochrome", [&](const QImage& o) { near(px(o, kGreyX, kGreyY), 133, 98, 154); }},
        {"Glow",
         [&](const QImage& o) {
             // Rebuilds the effect by hand, Gloom followed by colour controls, and runs it on the
             // same picture, so the expected colour follows Gloom instead of being written down
             // here.
             auto expect = [&] {
                 auto gloom = EffectManager::filterWithName(QStringLiteral("Gloom"));
                 auto controls = pf::image::Filter::filterWithName(QStringLiteral("ColorControls"));
                 controls->setValue(pf::image::kInputBrightnessKey, 0.25);
                 controls->setValue(pf::image::kInputContrastKey, double(2.2f));
                 return applyFilter(controls, applyFilter(gloom, in));
             }();
             near(px(o, kGreyX, kGreyY), px(expect, kGreyX, kGreyY).r, px(expect, kGreyX, kGreyY).g,
                  px(expect, kGreyX, kGreyY).b);
         }},
        {"Gloom", [&](const QImage& o) { EXPECT_LT(px(o, kGreyX, kGreyY).sum(), grey.sum() * 3 / 4); }},
        {"Bloom", [&](const QImage& o) { EXPECT_GT(px(o, kGreyX, kGreyY).sum(), grey.sum() * 5 / 4); }},
        {"Pixellate",
         [&](const QImage& o) {
             // the ramp turns into a few flat steps
             QList<int> seen;
             for (int x = 0; x < 30; ++x)
                 if (!seen.contains(px(o, x, kRampY).g))
                     seen << px(o, x, kRampY).g;
             // The input has 30 different greens in these columns. At most six may survive, while
             // at least two show that the ramp wasn't flattened to one colour.
             EXPECT_LE(seen.size(), 6);
             EXPECT_GE(seen.size(), 2);
         }},
        {"Bright",
         [&](const QImage& o) {
             EXPECT_GT(px(o, kGreyX, kGreyY).sum(), grey.sum() + 150);
             EXPECT_GE(px(o, kRampX, kRampY).spread(), ramp.spread());
         }},
        {"Copper", [&](const QImage& o) { near(px(o, kGreyX, kGreyY), 44, 222, 248); }},
        {"Classical",
         [&](const QImage& o) {
             const Px p = px(o, kGreyX, kGreyY);
             EXPECT_GT(p.r, p.g);
             EXPECT_GT(p.g, p.b);
             // Shows the tint on white: red and green stay full while blue drops by about 16.
             near(px(o, kWhiteX, kWhiteY), 255, 255, 239);
         }},
        {"New Effection", [&](const QImage& o) { near(px(o, kGreyX, kGreyY), 252, 147, 42); }},
    };
    // Must match the size of the table, so an effect added there also needs a check here.
    ASSERT_EQ(int(checks.size()), 24);
    for (const auto& [name, check] : checks) {
        SCOPED_TRACE(name.toStdString());
        auto filter = EffectManager::filterWithName(name);
        // A fatal check ends the whole test, so the effects after a missing one aren't tried.
        ASSERT_TRUE(filter);
        const QImage out = applyFilter(filter, in);
        // Must hold before the check runs, because the pixel reader has no bounds test of its own.
        ASSERT_EQ(out.size(), in.size());
        // Catches an effect that passes its input straight through, even where its own check is
        // loose.
        EXPECT_NE(out, in);
        if (name != QLatin1String("Blur")) { // a blur fades into the clear surroundings
            EXPECT_EQ(px(out, kGreyX, kGreyY).a, 255);
        }
        check(out);
    }
}
