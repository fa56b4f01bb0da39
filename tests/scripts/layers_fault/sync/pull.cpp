// SPDX-License-Identifier: GPL-3.0-or-later
// A module that declares a table of the program for itself: check_layers.py must refuse it.
namespace kelmorra {
extern PeopleDatabase PeopleDb;
}
