// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/about_dlg.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "app/dialog_units.h"
#include "app/app_icon.h"

// Builds a fixed-size dialog from measures that DialogUnits works out from the dialog's own font,
// so labels and button keep their proportions when the font changes.
CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("关于 Kravona"));
    const DialogUnits du(font());
    setFixedSize(du.Size(280, 211));

    auto* icon = new QLabel(this);
    icon->setPixmap(QPixmap::fromImage(AppIconImage()));
    const QRect iconRect = du.Rect(129, 19, 20, 20);
    // Only the corner follows the dialog units. The size stays 32 by 32 pixels, the default of
    // AppIconImage, because the label does not scale its pixmap.
    icon->setGeometry(iconRect.x(), iconRect.y(), 32, 32);

    auto* name = new QLabel(tr("Kravona 2.0 版"), this);
    name->setObjectName(QStringLiteral("versionLabel"));
    name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    name->setTextFormat(Qt::PlainText);
    PlaceLabel(name, du.Rect(80, 53, 119, 8));

    auto* ok = new QPushButton(tr("确定"), this);
    ok->setGeometry(du.Rect(115, 177, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
