// SPDX-License-Identifier: GPL-3.0-or-later
// The five colours of an HTML BODY tag, in the order its attributes are written: BGCOLOR, TEXT, LINK, VLINK
// and ALINK. Whatever holds or reads the five indexes them in this order.
#pragma once

#include <cstdint>

enum TBodyRole : std::uint8_t { brBackground = 0, brText = 1, brLink = 2, brVisitedLink = 3, brActiveLink = 4 };
inline constexpr int BodyRoleCount = 5;
