// SPDX-License-Identifier: GPL-3.0-or-later
// The resources are compiled in by qt_add_resources; this unit gives the library a body.
