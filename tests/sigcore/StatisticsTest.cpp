#include "sigcore/sigcore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include <unistd.h>

namespace {

TEST(SigcoreStatistics, NormalDistribution)
{
    // Standard normal table values.
    const double cases[][2] = {{0.0, 0.5}, {1.0, 0.8413447460685429}, {-1.96, 0.024997895148220435},
                               {3.0, 0.9986501019683699}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        double p = -1;
        ASSERT_EQ(N_Dist_(c[0], &p), 0);
        EXPECT_NEAR(p, c[1], 1e-15);
    }
}

TEST(SigcoreStatistics, ChiSquareDistribution)
{
    // Closed forms: dof 2 gives 1 - exp(-x/2), dof 1 erf(sqrt(x/2)),
    // dof 4 1 - exp(-x/2)(1 + x/2); 95 % quantile of dof 10 is 18.307038.
    struct Case {
        double x;
        int dof;
        double p;
    };
    const Case cases[] = {
        {3.0, 2, 1 - std::exp(-1.5)},
        {0.5, 1, std::erf(std::sqrt(0.25))},
        {7.0, 1, std::erf(std::sqrt(3.5))},
        {9.0, 4, 1 - std::exp(-4.5) * (1 + 4.5)},
        {1.0, 4, 1 - std::exp(-0.5) * (1 + 0.5)},
        {18.307038053275146, 10, 0.95},
        {0.0, 3, 0.0},
        {-2.0, 3, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " dof " << c.dof);
        double p = -1;
        ASSERT_EQ(XX_Dist_(c.x, c.dof, &p), 0);
        EXPECT_NEAR(p, c.p, 1e-13);
    }
    double p = -1;
    EXPECT_EQ(XX_Dist_(1.0, 0, &p), -20052);
    EXPECT_EQ(p, -1);
}

TEST(SigcoreStatistics, HistogramCountsAndCentres)
{
    const std::vector<double> x = {0.0, 0.5, 1.0, 2.9, 3.0, -0.1, 3.1, 1.5};
    int counts[3] = {9, 9, 9};
    double axis[3];
    ASSERT_EQ(Histogram_(x.data(), 8, 0.0, 3.0, counts, axis, 3), 0);
    EXPECT_EQ(counts[0], 2); // 0.0, 0.5
    EXPECT_EQ(counts[1], 2); // 1.0, 1.5
    EXPECT_EQ(counts[2], 2); // 2.9, top 3.0
    EXPECT_EQ(axis[0], 0.5);
    EXPECT_EQ(axis[1], 1.5);
    EXPECT_EQ(axis[2], 2.5);
    EXPECT_EQ(Histogram_(x.data(), 8, 3.0, 3.0, counts, axis, 3), -20101);
    EXPECT_EQ(Histogram_(x.data(), 8, 0.0, 3.0, counts, axis, 0), -20003);
}


TEST(SigcoreStatistics, HistogramOfAnUnrepresentableWidthStaysInItsIntervals)
{
    // A range wider than the largest double (or an infinite one) has an
    // infinite interval width, and a range narrower than the smallest
    // subnormal times the interval count has width 0; the interval index of
    // a value is then inf or NaN. Each call runs in a child process under an
    // alarm, since a wrong index may run away instead of failing.
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::vector<double> x;
        double base, top;
        int intervals;
        int inRange; // values within [base, top]
    };
    const Case cases[] = {
        {"range overflows", {1e308, -1e308, 0.0}, -1e308, 1e308, 2, 3},
        {"range overflows, one interval", {1e308}, -1e308, 1e308, 1, 1},
        {"base minus infinity", {-inf, 0.0, 2.0}, -inf, 1.0, 2, 2},
        {"top infinity", {inf, 5.0}, 0.0, inf, 3, 2},
        {"width underflows to zero", {0.0, 5e-324}, 0.0, 5e-324, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                alarm(5);
                std::vector<int> counts(static_cast<std::size_t>(c.intervals) + 2, -7);
                std::vector<double> axis(static_cast<std::size_t>(c.intervals));
                const int rc = Histogram_(c.x.data(), static_cast<int>(c.x.size()), c.base, c.top,
                                          counts.data() + 1, axis.data(), c.intervals);
                int total = 0;
                for (int j = 1; j <= c.intervals; ++j)
                    total += counts[static_cast<std::size_t>(j)];
                const bool guardsKept = counts.front() == -7 && counts.back() == -7;
                std::_Exit(rc == 0 && guardsKept && total == c.inRange ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }
}

} // namespace
