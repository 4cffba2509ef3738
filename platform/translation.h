// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Marks a text the user sees for the shell's translation tools and leaves it
// as it is: the core holds such texts untranslated, the shell translates them
// under the given context when it shows them.
#define KRV_TRANSLATE_NOOP(context, text) text
