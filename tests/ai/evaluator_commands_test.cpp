// SPDX-License-Identifier: GPL-3.0-or-later
#include "document/kravona_doc.h"
#include "evaluator_test_support.h"

namespace {

using EvaluatorCommands = SettingsFixture;

// Check marks of the standard, Orvane and Orvane attack items.
std::vector<bool> Checks(const CKravonaDoc& doc)
{
    CCmdUI standard, orvane, attack;
    doc.OnUpdateEvaluatorStandard(standard);
    doc.OnUpdateEvaluatorOrvane(orvane);
    doc.OnUpdateEvaluatorOrvaneAttack(attack);
    EXPECT_TRUE(standard.enabled && orvane.enabled && attack.enabled);
    return {standard.checked, orvane.checked, attack.checked};
}

// Runs each menu command and checks both the setting it stores and the check marks that follow
// from it. The items must stay enabled throughout, which Checks verifies on every call.
TEST_F(EvaluatorCommands, SetTheKindAndCheckItsItem)
{
    CKravonaDoc doc;
    // 7 is none of the kinds the commands set, so no item may be checked.
    theSettings.EvalueateType = 7;
    EXPECT_EQ(Checks(doc), (std::vector<bool>{false, false, false}));

    const struct {
        void (CKravonaDoc::*command)();
        int kind;
        std::vector<bool> checks;
    } cases[] = {
        {&CKravonaDoc::OnEvaluatorOrvaneAttack, 2, {false, false, true}},
        {&CKravonaDoc::OnEvaluatorOrvane, 1, {false, true, false}},
        {&CKravonaDoc::OnEvaluatorStandard, 0, {true, false, false}},
    };
    // The setting carries over from case to case, going from 7 to 2, 1 and 0. Each command must
    // therefore change it, and one that did nothing would fail.
    for (const auto& c : cases) {
        (doc.*c.command)();
        EXPECT_EQ(theSettings.EvalueateType, c.kind);
        EXPECT_EQ(Checks(doc), c.checks) << c.kind;
    }
}

}  // namespace
