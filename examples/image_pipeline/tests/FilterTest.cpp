// The row filters on small images whose results follow by hand from the definitions.
#include "TestImages.h"

#include "filters/BlendFilter.h"
#include "filters/GaussianBlur.h"
#include "filters/SobelFilter.h"
#include "filters/ThresholdFilter.h"
#include "image/DefaultImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace ImagePipelineTest {
namespace {

using namespace ImagePipeline;

// Runs both passes over the full height on one thread. `prepare` comes first because `result`
// starts empty, and the horizontal pass must have finished all rows before the vertical one, which
// combines each row with its neighbours above and below.
Image blurred(const Image& image, double sigma)
{
    GaussianBlur blur(sigma);
    Image result;
    blur.prepare(image, result);
    blur.blurRowsHorizontally(image, 0, image.height());
    blur.blurRowsVertically(result, 0, image.height());
    return result;
}

TEST(GaussianBlur, WeightsAreANormalisedSymmetricGaussianOfRadiusThreeSigma)
{
    // The radii are rounded up: 0.4 gives ceil(1.2) = 2 and 5 weights, 1.0 gives 3 and 7 weights,
    // 2.5 gives ceil(7.5) = 8 and 17 weights.
    for (double sigma : {0.4, 1.0, 2.5})
    {
        SCOPED_TRACE(sigma);
        const GaussianBlur blur(sigma);
        const std::vector<double>& w = blur.weights();
        const std::size_t r = blur.radius();
        EXPECT_EQ(r, std::size_t(std::ceil(3 * sigma)));
        ASSERT_EQ(w.size(), 2 * r + 1);
        EXPECT_NEAR(std::accumulate(w.begin(), w.end(), 0.0), 1.0, 1e-12);
        for (std::size_t k = 1; k <= r; ++k)
        {
            EXPECT_DOUBLE_EQ(w[r - k], w[r + k]);
            // Dividing by the centre weight cancels the normalising factor, leaving the bare
            // Gaussian: for sigma 1 and k = 1 it is exp(-0.5), about 0.607.
            EXPECT_NEAR(w[r + k] / w[r], std::exp(-double(k * k) / (2 * sigma * sigma)), 1e-12);
        }
    }
    // Sigma 0 would divide by zero in the Gaussian's formula; the required result is a single
    // weight of 1, which leaves samples as they are.
    EXPECT_EQ(GaussianBlur(0.0).weights(), std::vector<double>{1.0});
}

TEST(GaussianBlur, KeepsAFlatImageAndWithSigmaZeroEveryImage)
{
    // Sigma 1.7 has radius ceil(5.1) = 6, so the 13 weights reach past both sides of this 9 x 7
    // image. The value 77 survives only if the samples beyond the borders are replaced and not
    // counted as 0.
    Image flat(9, 7, 3);
    flat.pixels().assign(flat.pixels().size(), 77);
    EXPECT_EQ(blurred(flat, 1.7), flat);
    const Image picture = DefaultImage::create(40, 30);
    EXPECT_EQ(blurred(picture, 0.0), picture);
}

TEST(SobelFilter, GivesTheGradientMagnitudeWithBorderPixelsRepeated)
{
    struct Case
    {
        const char* name;
        Image source;
        Image expected;
    };
    // In the last case the single row also serves as its own neighbours above and below, so gx = 4
    // * 100 = 400 at both pixels, which is cut to 255.
    const Case cases[] = {
        // Columns 0 0 50 50: gx = 4 * 50 at the two middle columns, 0 at the borders (repeated).
        {"vertical step", TestImages::greyRows({{0, 0, 50, 50}, {0, 0, 50, 50}, {0, 0, 50, 50}}),
         TestImages::greyRows({{0, 200, 200, 0}, {0, 200, 200, 0}, {0, 200, 200, 0}})},
        {"horizontal step", TestImages::greyRows({{0, 0}, {0, 0}, {50, 50}, {50, 50}}),
         TestImages::greyRows({{0, 0}, {200, 200}, {200, 200}, {0, 0}})},
        // Rising by 10 in both directions: at the centre gx = gy = 80, sqrt(12800) = 113.1; at an
        // edge 80 and 40, sqrt(8000) = 89.4; at a corner 40 and 40, sqrt(3200) = 56.6.
        {"diagonal ramp", TestImages::greyRows({{0, 10, 20}, {10, 20, 30}, {20, 30, 40}}),
         TestImages::greyRows({{57, 89, 57}, {89, 113, 89}, {57, 89, 57}})},
        {"step beyond 255 clamped", TestImages::greyRows({{0, 100}}), TestImages::greyRows({{255, 255}})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Copying the source gives `result` its dimensions; its samples are to be overwritten.
        Image result = c.source;
        SobelFilter::magnitudeRows(c.source, result, 0, c.source.height());
        EXPECT_EQ(result, c.expected);
    }
}

TEST(ThresholdAndBlendFilters, FollowTheirDefinitionsSampleBySample)
{
    // The level itself counts as above: with 100, sample 99 becomes 0 and 100 becomes 255. With
    // level 0 even sample 0 passes. The final arguments 0 and 1 are the half-open range of rows.
    const Image samples = TestImages::greyRows({{0, 99, 100, 255}});
    Image result = samples;
    ThresholdFilter::rows(samples, result, 100, 0, 1);
    EXPECT_EQ(result, TestImages::greyRows({{0, 0, 255, 255}}));
    ThresholdFilter::rows(samples, result, 0, 0, 1);
    EXPECT_EQ(result, TestImages::greyRows({{255, 255, 255, 255}}));

    // The weight is the overlay's share. For 0.25 the first sample is 0.75 * 10 + 0.25 * 21 =
    // 12.75, stored as 13, and the second 0.25 * 255 = 63.75, stored as 64.
    const Image base = TestImages::greyRows({{10, 0, 200}});
    const Image overlay = TestImages::greyRows({{21, 255, 100}});
    const std::pair<double, Image> cases[] = {
        {0.0, base},
        {1.0, overlay},
        {0.5, TestImages::greyRows({{16, 128, 150}})}, // 15.5 and 127.5 round up
        {0.25, TestImages::greyRows({{13, 64, 175}})},
    };
    Image blend = base;
    for (const auto& [weight, expected] : cases)
    {
        SCOPED_TRACE(weight);
        BlendFilter::rows(base, overlay, blend, weight, 0, 1);
        EXPECT_EQ(blend, expected);
    }
}

} // namespace
} // namespace ImagePipelineTest
