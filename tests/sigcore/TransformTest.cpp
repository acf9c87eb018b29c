/*
 * Checks the FFT family, the Hartley transform and the Hilbert transform against a long double DFT
 * computed from its definition. Also covered: round trips through each inverse, which entries
 * ReInvFFT_ reads, length errors that leave every buffer unchanged, and plans first made by
 * several threads at once. ReFFT_ returns the real part in x and the imaginary part in y, and
 * ReInvFFT_ rebuilds the signal in x without writing y.
 */
#include "sigcore/sigcore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <thread>
#include <vector>

namespace {

using Vec = std::vector<double>;

// The seed fixes the sequence, so the same (n, seed) always returns the same signal.
Vec randomSignal(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    Vec x(static_cast<std::size_t>(n));
    for (double& v : x)
        v = dist(gen);
    return x;
}

// Independent oracle: the DFT by its definition in long double.
void directDft(const Vec& re, const Vec& im, Vec& outRe, Vec& outIm, int sign)
{
    const std::size_t n = re.size();
    outRe.assign(n, 0.0);
    outIm.assign(n, 0.0);
    const long double pi = 3.141592653589793238462643383279502884L;
    for (std::size_t k = 0; k < n; ++k) {
        long double sr = 0, si = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const long double angle = sign * 2 * pi * static_cast<long double>((i * k) % n) / n;
            const long double c = std::cos(angle), s = std::sin(angle);
            sr += re[i] * c - im[i] * s;
            si += re[i] * s + im[i] * c;
        }
        outRe[k] = static_cast<double>(sr);
        outIm[k] = static_cast<double>(si);
    }
}

TEST(SigcoreReFFT, MatchesDirectDftForEveryPowerOfTwo)
{
    for (int n = 1; n <= 1024; n *= 2) {
        SCOPED_TRACE(n);
        const Vec signal = randomSignal(n, 1000u + n);
        Vec x = signal;
        // y is filled with 123 only to show that ReFFT_ writes every entry without reading any of
        // them.
        Vec y(static_cast<std::size_t>(n), 123.0); // not read, fully written
        ASSERT_EQ(ReFFT_(x.data(), y.data(), n), 0);
        Vec re, im;
        directDft(signal, Vec(signal.size(), 0.0), re, im, -1);
        // The tolerance grows linearly with n to allow for the rounding that accumulates in longer
        // transforms.
        const double tol = 1e-13 * n + 1e-14;
        for (int k = 0; k < n; ++k) {
            EXPECT_NEAR(x[k], re[k], tol) << "k=" << k;
            EXPECT_NEAR(y[k], im[k], tol) << "k=" << k;
        }
        EXPECT_EQ(y[0], 0.0);
        if (n > 1) {
            EXPECT_EQ(y[n / 2], 0.0);
        }
        // The spectrum of a real signal must be conjugate symmetric exactly, not merely within the
        // tolerance.
        for (int k = 1; k < n; ++k) {
            EXPECT_EQ(x[n - k], x[k]);
            EXPECT_EQ(y[n - k], -y[k]);
        }
    }
}

TEST(SigcoreReFFT, ImpulseGivesFlatSpectrumAndBack)
{
    Vec x = {1, 0, 0, 0};
    Vec y = {7, 7, 7, 7};
    ASSERT_EQ(ReFFT_(x.data(), y.data(), 4), 0);
    EXPECT_EQ(x, (Vec{1, 1, 1, 1}));
    EXPECT_EQ(y, (Vec{0, 0, 0, 0}));
    // The inverse includes the 1/n scaling, so the flat spectrum of ones maps back to the impulse
    // exactly.
    ASSERT_EQ(ReInvFFT_(x.data(), y.data(), 4), 0);
    EXPECT_EQ(x, (Vec{1, 0, 0, 0}));
}

TEST(SigcoreReFFT, RoundTripRestoresTheSignal)
{
    // Lengths 1, 4, 16, ..., 65536, with a tolerance that grows with log2(2n).
    for (int n = 1; n <= 65536; n *= 4) {
        SCOPED_TRACE(n);
        const Vec signal = randomSignal(n, 7u + n);
        Vec x = signal;
        Vec y(static_cast<std::size_t>(n));
        ASSERT_EQ(ReFFT_(x.data(), y.data(), n), 0);
        const Vec spectrumIm = y;
        ASSERT_EQ(ReInvFFT_(x.data(), y.data(), n), 0);
        EXPECT_EQ(y, spectrumIm) << "the inverse must not write y";
        for (int i = 0; i < n; ++i)
            ASSERT_NEAR(x[i], signal[i], 1e-14 * std::log2(2.0 * n)) << "i=" << i;
    }
}

TEST(SigcoreReInvFFT, IgnoresWhatItMustNotRead)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (int n : {2, 4, 8, 64}) {
        SCOPED_TRACE(n);
        Vec x = randomSignal(n, 55u + n);
        Vec y(static_cast<std::size_t>(n));
        ASSERT_EQ(ReFFT_(x.data(), y.data(), n), 0);
        Vec cleanX = x;
        ASSERT_EQ(ReInvFFT_(cleanX.data(), y.data(), n), 0);

        // Poison y[0], y[1..n/2] and x[n/2+1..n-1]: none of them is read.
        Vec poisonedX = x, poisonedY = y;
        // With conjugate symmetry, x[0..n/2] and y[n/2+1..n-1] fully determine the spectrum, so
        // ReInvFFT_ must give the same result bit for bit when all other entries are NaN.
        for (int k = 0; k <= n / 2; ++k)
            poisonedY[k] = nan;
        for (int k = n / 2 + 1; k < n; ++k)
            poisonedX[k] = nan;
        ASSERT_EQ(ReInvFFT_(poisonedX.data(), poisonedY.data(), n), 0);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(poisonedX[i], cleanX[i]) << "i=" << i;
    }
}

TEST(SigcoreTransforms, LengthErrorsComeFirstAndChangeNothing)
{
    struct Case {
        int n;
        int code;
    };
    // n of 0 or below gives -20003, and a positive length that is not a power of two gives -20009.
    // The buffers and df must stay unchanged for every entry point.
    const Case cases[] = {{0, -20003}, {-4, -20003}, {6, -20009}, {3, -20009}, {1000, -20009}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        Vec x(1024, 2.5), y(1024, -1.5);
        double df = 99.0;
        EXPECT_EQ(ReFFT_(x.data(), y.data(), c.n), c.code);
        EXPECT_EQ(ReInvFFT_(x.data(), y.data(), c.n), c.code);
        EXPECT_EQ(FFT_(x.data(), y.data(), c.n), c.code);
        EXPECT_EQ(InvFFT_(x.data(), y.data(), c.n), c.code);
        EXPECT_EQ(FHT_(x.data(), c.n), c.code);
        EXPECT_EQ(InvFHT_(x.data(), c.n), c.code);
        EXPECT_EQ(FastHilbertTransform_(x.data(), c.n), c.code);
        EXPECT_EQ(InvFastHilbertTransform_(x.data(), c.n), c.code);
        EXPECT_EQ(AutoPowerSpectrum_(x.data(), c.n, 0.1, y.data(), &df), c.code);
        EXPECT_EQ(Spectrum_(x.data(), c.n), c.code);
        EXPECT_EQ(CrossSpectrum_(x.data(), x.data(), c.n, y.data(), y.data()), c.code);
        EXPECT_EQ(x, Vec(1024, 2.5));
        EXPECT_EQ(y, Vec(1024, -1.5));
        EXPECT_EQ(df, 99.0);
    }
}

TEST(SigcoreReFFT, ThreadsPlanningAtOnceGetTheSameResults)
{
    // Plans for lengths not used before are made by several threads at the
    // same time; each must get the same spectrum as a single call.
    // Lengths no other test uses; the threads run first, the reference
    // afterwards, so the planner sees concurrent first use.
    const int lengths[] = {1 << 11, 1 << 13, 1 << 15, 1 << 17};
    std::vector<std::vector<Vec>> results(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // Thread t takes the lengths in the rotated order (i + t) % 4, so first uses of a length
        // overlap across threads. A failed call stores an empty vector, which cannot match the
        // reference.
        threads.emplace_back([t, &lengths, &results] {
            for (int i = 0; i < 4; ++i) {
                const int n = lengths[(i + t) % 4];
                Vec x = randomSignal(n, 99u), y(static_cast<std::size_t>(n));
                if (ReFFT_(x.data(), y.data(), n) != 0)
                    x.clear();
                results[static_cast<std::size_t>(t)].push_back(x);
            }
        });
    }
    for (auto& th : threads)
        th.join();
    std::vector<Vec> reference;
    for (int n : lengths) {
        Vec x = randomSignal(n, 99u), y(static_cast<std::size_t>(n));
        ASSERT_EQ(ReFFT_(x.data(), y.data(), n), 0);
        reference.push_back(x);
    }
    for (int t = 0; t < 8; ++t) {
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(testing::Message() << "thread " << t << " call " << i);
            EXPECT_EQ(results[static_cast<std::size_t>(t)][static_cast<std::size_t>(i)],
                      reference[static_cast<std::size_t>((i + t) % 4)]);
        }
    }
}

TEST(SigcoreReFFT, LengthOneKeepsTheValue)
{
    double x = 3.25, y = 8.0;
    // At length 1, x keeps its value and y is set to 0. The inverse then ignores y, even when it
    // is NaN.
    ASSERT_EQ(ReFFT_(&x, &y, 1), 0);
    EXPECT_EQ(x, 3.25);
    EXPECT_EQ(y, 0.0);
    y = std::numeric_limits<double>::quiet_NaN();
    ASSERT_EQ(ReInvFFT_(&x, &y, 1), 0);
    EXPECT_EQ(x, 3.25);
}

TEST(SigcoreComplexFFT, MatchesDirectDftAndInverts)
{
    for (int n : {1, 2, 8, 128}) {
        SCOPED_TRACE(n);
        const Vec re0 = randomSignal(n, 3u + n), im0 = randomSignal(n, 5u + n);
        Vec re = re0, im = im0, expRe, expIm;
        // The transform works in place on the real and imaginary arrays, and InvFFT_ includes the
        // 1/n scaling.
        ASSERT_EQ(FFT_(re.data(), im.data(), n), 0);
        directDft(re0, im0, expRe, expIm, -1);
        for (int k = 0; k < n; ++k) {
            EXPECT_NEAR(re[k], expRe[k], 1e-12);
            EXPECT_NEAR(im[k], expIm[k], 1e-12);
        }
        ASSERT_EQ(InvFFT_(re.data(), im.data(), n), 0);
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(re[i], re0[i], 1e-14);
            EXPECT_NEAR(im[i], im0[i], 1e-14);
        }
    }
}

TEST(SigcoreHartley, IsReMinusImOfTheDftAndInverts)
{
    for (int n : {1, 4, 64}) {
        SCOPED_TRACE(n);
        const Vec x0 = randomSignal(n, 11u + n);
        Vec h = x0, re, im;
        // With the e^{-j} convention, the Hartley value at k equals Re X[k] - Im X[k].
        ASSERT_EQ(FHT_(h.data(), n), 0);
        directDft(x0, Vec(x0.size(), 0.0), re, im, -1);
        for (int k = 0; k < n; ++k)
            EXPECT_NEAR(h[k], re[k] - im[k], 1e-12);
        ASSERT_EQ(InvFHT_(h.data(), n), 0);
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(h[i], x0[i], 1e-14);
    }
}

TEST(SigcoreHilbert, TurnsCosineIntoSineAndBack)
{
    const int n = 64;
    Vec x(n), sine(n), cosine(n);
    for (int i = 0; i < n; ++i) {
        // The Hilbert transform drops the 0.25 offset, so the inverse gives back the cosine
        // without it.
        cosine[i] = std::cos(2 * M_PI * 5 * i / n) + 0.25; // offset is dropped
        sine[i] = std::sin(2 * M_PI * 5 * i / n);
    }
    x = cosine;
    ASSERT_EQ(FastHilbertTransform_(x.data(), n), 0);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(x[i], sine[i], 1e-13);
    ASSERT_EQ(InvFastHilbertTransform_(x.data(), n), 0);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(x[i], cosine[i] - 0.25, 1e-13);
}

} // namespace
