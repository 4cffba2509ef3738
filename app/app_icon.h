// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QByteArray>
#include <QIcon>
#include <QImage>

// The program's icon: seven differently coloured pieces on black. One
// layout gives the window's icon, the installed PNGs and the scalable SVG.
inline constexpr int kAppIconSizes[] = {16, 32, 48, 64, 128, 256};
QImage AppIconImage(int size = 32);
QByteArray AppIconSvg();
QIcon AppIcon();
