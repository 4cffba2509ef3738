// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/key_settings_dlg.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

#include "app/command_table.h"
#include "app/dialog_units.h"
#include "app/key_capture.h"
#include "app/key_codes.h"
#include "app/main_frame.h"
#include "app/run_modal.h"
#include "engine/settings.h"

namespace {

// The actions' names as the dialog's labels give them, by KeyIndex.
const char* const kActionNames[CKeySettingsDlg::kKeyCount] = {
    QT_TRANSLATE_NOOP("CKeySettingsDlg", "左"),       QT_TRANSLATE_NOOP("CKeySettingsDlg", "右"),
    QT_TRANSLATE_NOOP("CKeySettingsDlg", "下"),       QT_TRANSLATE_NOOP("CKeySettingsDlg", "下落到底"),
    QT_TRANSLATE_NOOP("CKeySettingsDlg", "顺时针转"), QT_TRANSLATE_NOOP("CKeySettingsDlg", "逆时针转"),
    QT_TRANSLATE_NOOP("CKeySettingsDlg", "自动操作时立刻到位"),
};

// The table's strings are only marked for translation; the lookup happens here on each call, in
// the context they were marked with. `index` is a KeyIndex below kKeyCount and is not checked.
QString ActionName(int index) { return QCoreApplication::translate("CKeySettingsDlg", kActionNames[index]); }

// A menu command's text without its mnemonic and its shortcut.
QString PlainCommandName(int id)
{
    // A command without a text entry, or with an entry that has no menu text, gives an empty name.
    const CommandText* t = FindCommandText(id);
    QString text = t && t->menuText ? CommandTr(t->menuText) : QString();
    text = text.section(QLatin1Char('\t'), 0, 0);
    // The bracketed mnemonic goes before the bare ampersands: "打开(&O)" becomes "打开". With the
    // ampersands removed first, the pattern would no longer match and "(O)" would stay in the
    // name.
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    return text.remove(QLatin1Char('&')).trimmed();
}

}  // namespace

CKeySettingsDlg::CKeySettingsDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("键盘设定"));
    const DialogUnits du(font());
    setFixedSize(du.Size(200, 155));

    // Template order, which is also the tab order.
    auto* ok = okButton_ = new QPushButton(tr("OK"), this);
    ok->setGeometry(du.Rect(50, 125, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setGeometry(du.Rect(108, 125, 50, 14));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto control = [&](KeyIndex index, QRect r) {
        controls_[index] = new KeyCaptureEdit(this);
        controls_[index]->setGeometry(r);
    };
    // Qt tabs through children in the order they are created, so moving one of these calls changes
    // the tab order. The slot in `controls_` comes from the KeyIndex and does not depend on the
    // call order.
    control(kLeft, du.Rect(54, 11, 37, 12));
    control(kRotateC, du.Rect(109, 68, 37, 12));
    control(kDown, du.Rect(79, 29, 37, 12));
    control(kRight, du.Rect(104, 11, 37, 12));
    control(kRotateCC, du.Rect(60, 69, 37, 12));
    control(kDrop, du.Rect(79, 45, 37, 12));

    // tr() gets a variable here, which the translation tools cannot collect, so each caller wraps
    // its literal in QT_TR_NOOP.
    auto label = [&](const char* text, Qt::Alignment align, QRect r) {
        auto* l = new QLabel(tr(text), this);
        l->setAlignment(align | Qt::AlignVCenter);
        PlaceLabel(l, r);
    };
    label(QT_TR_NOOP("左"), Qt::AlignRight, du.Rect(11, 13, 34, 10));
    label(QT_TR_NOOP("下"), Qt::AlignRight, du.Rect(35, 31, 34, 10));
    label(QT_TR_NOOP("下落到底"), Qt::AlignRight, du.Rect(26, 47, 46, 10));
    label(QT_TR_NOOP("逆时针转"), Qt::AlignRight, du.Rect(13, 71, 40, 10));
    label(QT_TR_NOOP("顺时针转"), Qt::AlignLeft, du.Rect(150, 70, 40, 10));
    label(QT_TR_NOOP("右"), Qt::AlignLeft, du.Rect(147, 13, 40, 10));
    control(kArriveAtOnce, du.Rect(79, 104, 37, 12));
    label(QT_TR_NOOP("自动操作时立刻到位"), Qt::AlignHCenter, du.Rect(30, 89, 140, 10));

    // Back to the keys of a first run, into the controls only: OK keeps them.
    // Last in the tab order, after the template's controls.
    auto* defaults = defaultsButton_ = new QPushButton(tr("默认按键"), this);
    defaults->setGeometry(du.Rect(4, 125, 42, 14));
    connect(defaults, &QPushButton::clicked, this, [this] {
        const KeyBindings first;
        // The values must stand in KeyIndex order, because the loop below pairs them with the
        // controls by position alone.
        const int values[kKeyCount] = {first.KeyLeft,    first.KeyRight,    first.KeyDown,        first.KeyDrop,
                                       first.KeyRotateC, first.KeyRotateCC, first.KeyArriveAtOnce};
        for (int i = 0; i < kKeyCount; ++i)
            controls_[i]->SetHotKey(values[i]);
    });
}

void CKeySettingsDlg::showEvent(QShowEvent* event)
{
    // The owner fills `keys` after construction, so the controls are loaded at the first show. A
    // later show must not load them again, or it would overwrite what the user has entered.
    if (!initialised_) {
        for (int i = 0; i < kKeyCount; ++i)
            controls_[i]->SetHotKey(keys[i]);
        initialised_ = true;
        // The first tab stop takes the focus: the OK button.
        okButton_->setFocus();
    }
    QDialog::showEvent(event);
}

// Reports the first problem only, going through the actions in KeyIndex order and looking for a
// duplicate before a menu shortcut. With the same key on kLeft and kDown, i = 0 meets j = 2, and
// the message names kLeft as the action that keeps the key.
QString CKeySettingsDlg::KeyProblem(const int (&values)[kKeyCount])
{
    for (int i = 0; i < kKeyCount; ++i) {
        // Only the low byte is compared, so 0x141 and 0x41 count as the same key.
        const int vk = VirtualKeyOf(values[i]);
        // Unset keys are skipped: two of them are no duplicate, and a shortcut whose key
        // translates to 0 cannot match one.
        if (vk == 0)
            continue;
        for (int j = i + 1; j < kKeyCount; ++j)
            if (VirtualKeyOf(values[j]) == vk)
                return tr("%1 键同时设给了“%2”和“%3”，只有“%2”会起作用。")
                    .arg(HotKeyText(vk), ActionName(i), ActionName(j));
        // The menu's shortcuts without Ctrl, Shift or Alt take these keys
        // before the game does.
        for (const Accelerator& a : AcceleratorTable()) {
            const QKeyCombination k = a.key[0];
            // The shortcut's Qt key is turned into a virtual-key code first, since the stored
            // values are in that form.
            if (k.keyboardModifiers() == Qt::NoModifier && VirtualKeyFromQt(k.key(), Qt::NoModifier) == vk)
                return tr("%1 键是菜单命令“%2”的快捷键，“%3”收不到它。")
                    .arg(HotKeyText(vk), PlainCommandName(a.id), ActionName(i));
        }
    }
    return QString();
}

void CKeySettingsDlg::accept()
{
    int values[kKeyCount];
    // The check reads the controls, because `keys` is not updated until done() runs.
    for (int i = 0; i < kKeyCount; ++i)
        values[i] = controls_[i]->HotKey();
    const QString problem = KeyProblem(values);
    if (!problem.isEmpty()) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Kravona"),
                        problem + QStringLiteral("\n\n") + tr("仍然使用这些按键吗？"), QMessageBox::Yes | QMessageBox::No,
                        this);
        box.setDefaultButton(QMessageBox::No);
        // Any answer but Yes returns before done(), so the dialog stays open with the entered keys
        // still in the controls.
        if (RunModal(box) != QMessageBox::Yes)
            return;
    }
    // The base class calls done(), which copies the controls into `keys`.
    QDialog::accept();
}

void CKeySettingsDlg::done(int result)
{
    // Read back on every way out; the owner decides whether to keep them.
    for (int i = 0; i < kKeyCount; ++i)
        keys[i] = controls_[i]->HotKey();
    // This ends exec(), so `keys` has to be filled before it.
    QDialog::done(result);
}
