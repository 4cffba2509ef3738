// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
#include <QImage>

// The nine toolbar images (16 x 15, in button order), drawn rather than
// loaded so that nothing has to be shipped.
QImage ToolbarImage(int index);
