/*
 * Tests the free helpers that turn message-box button bits into a button set, a message kind into
 * a caption text number and an icon, and any answer into a modal result, plus the diagnostic step
 * text and the A8 norm index. It then checks the fake main services. The fake changes its status
 * text on a step only in diagnostic mode, and it records every message dialog while answering from
 * a queue of answers.
 */
#include "tddata/MainServices.h"

#include <gtest/gtest.h>

namespace {

using kel::TMsgButtonSet;

TEST(MessageBox, ButtonSetFromBits)
{
    // Each case pairs the raw button bits with the set they must give. Yes without No drops
    // through to the OK and Cancel checks, so Yes|Cancel gives OkCancel just as OK|Cancel does.
    // No|Cancel has neither Yes nor OK, so it gives Ok.
    struct Case {
        uint16_t bits;
        TMsgButtonSet set;
    };
    // Decision order: Yes first, then OK, then Cancel; everything else OK alone.
    const Case cases[] = {
        {0, TMsgButtonSet::Ok},
        {kel::mbOK, TMsgButtonSet::Ok},
        {kel::mbOK | kel::mbCancel, TMsgButtonSet::OkCancel},
        {kel::mbYes, TMsgButtonSet::Ok},
        {kel::mbYes | kel::mbCancel, TMsgButtonSet::OkCancel},
        {kel::mbYes | kel::mbNo, TMsgButtonSet::YesNo},
        {kel::mbYes | kel::mbNo | kel::mbCancel, TMsgButtonSet::YesNoCancel},
        {kel::mbYes | kel::mbNo | kel::mbOK | kel::mbCancel | kel::mbRetry, TMsgButtonSet::YesNoCancel},
        {kel::mbNo, TMsgButtonSet::Ok},
        {kel::mbNo | kel::mbCancel, TMsgButtonSet::Ok},
        {kel::mbCancel, TMsgButtonSet::Ok},
        {kel::mbCancel | kel::mbRetry, TMsgButtonSet::RetryCancel},
        {kel::mbOK | kel::mbCancel | kel::mbRetry, TMsgButtonSet::OkCancel},
        {kel::mbRetry, TMsgButtonSet::Ok},
        {16, TMsgButtonSet::Ok},      // Abort has no effect
        {0xFFC0, TMsgButtonSet::Ok},  // nor do the higher bits
    };
    for (const auto& c : cases) {
        // Tags a failing expectation with the bits of its case, so one broken row shows which
        // input failed.
        SCOPED_TRACE(c.bits);
        EXPECT_EQ(kel::messageButtonSet(c.bits), c.set);
    }
}

TEST(MessageBox, CaptionAndIconByKind)
{
    struct Case {
        uint8_t kind;
        int caption;
        kel::TMsgIcon icon;
    };
    // Kinds 0 to 3 take the consecutive captions 111 to 114. Every other kind, whether 4 or 255,
    // gets caption 0 and no icon.
    const Case cases[] = {
        {0, 111, kel::TMsgIcon::Warning},     {1, 112, kel::TMsgIcon::Error},
        {2, 113, kel::TMsgIcon::Information}, {3, 114, kel::TMsgIcon::Question},
        {4, 0, kel::TMsgIcon::None},          {255, 0, kel::TMsgIcon::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        EXPECT_EQ(kel::messageCaptionNumber(c.kind), c.caption);
        EXPECT_EQ(kel::messageIcon(c.kind), c.icon);
    }
}

TEST(MessageBox, AnswersOutsideOneToSevenBecomeCancel)
{
    // Answers 1 to 7 pass through unchanged, while 0, negatives and anything above 7 become
    // mrCancel.
    for (int answer = 1; answer <= 7; ++answer)
        EXPECT_EQ(kel::normalisedModalResult(answer), answer);
    for (const int answer : {0, -1, 8, 100})
        EXPECT_EQ(kel::normalisedModalResult(answer), kel::mrCancel) << answer;
}

TEST(MainServices, SmallHelpers)
{
    // The step and the total are joined with " / " and are not range-checked, so -1 and 0 print as
    // they are.
    EXPECT_EQ(kel::diagnosticStepText(3, 127), "3 / 127");
    EXPECT_EQ(kel::diagnosticStepText(-1, 0), "-1 / 0");
    // Settings 0 to 4 are kept as the index, and any other value falls back to 2.
    for (const int v : {0, 1, 2, 3, 4})
        EXPECT_EQ(kel::a8NormIndexFromSetting(v), v);
    for (const int v : {-1, 5, 255})
        EXPECT_EQ(kel::a8NormIndexFromSetting(v), 2) << v;
}

TEST(MainServices, FakeShowsStepsOnlyInDiagnosticMode)
{
    kel::TFakeMainServices main;
    main.statusText = "Bereit";
    // With diagnosticMode still false, the step must leave the status text as it was.
    main.ShowDiagnosticStep(1, 5);
    EXPECT_EQ(main.statusText, "Bereit");
    main.diagnosticMode = true;
    main.ShowDiagnosticStep(1, 5);
    EXPECT_EQ(main.statusText, "1 / 5");

    // One answer is queued. The second dialog finds the queue used up and returns mrOk. Both calls
    // are recorded along with their buttons.
    main.answers = {kel::mrYes};
    EXPECT_EQ(main.MessageDialog("a", kel::mkConfirmation, kel::mbYes | kel::mbNo), kel::mrYes);
    EXPECT_EQ(main.MessageDialog("b", kel::mkWarning, kel::mbOK), kel::mrOk);
    ASSERT_EQ(main.messages.size(), 2u);
    EXPECT_EQ(main.messages[0].buttons, kel::mbYes | kel::mbNo);
}

} // namespace
