/*
 * Ties the three evaluator commands to one setting: choosing a command stores its number in
 * theSettings.EvalueateType, and the update handlers check the entry matching that number, so both
 * groups must agree.
 */
#include "engine/kravona_doc.h"
#include "engine/settings.h"

void CKravonaDoc::OnEvaluatorStandard() { theSettings.EvalueateType = 0; }
void CKravonaDoc::OnEvaluatorOrvane() { theSettings.EvalueateType = 1; }
void CKravonaDoc::OnEvaluatorOrvaneAttack() { theSettings.EvalueateType = 2; }

void CKravonaDoc::OnUpdateEvaluatorStandard(CCmdUI& ui) const { ui.SetCheck(theSettings.EvalueateType == 0); }
void CKravonaDoc::OnUpdateEvaluatorOrvane(CCmdUI& ui) const { ui.SetCheck(theSettings.EvalueateType == 1); }
void CKravonaDoc::OnUpdateEvaluatorOrvaneAttack(CCmdUI& ui) const { ui.SetCheck(theSettings.EvalueateType == 2); }
