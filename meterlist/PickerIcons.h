#pragma once
// The two small row icons of the picker: the connected meter and an idle one.
#include <QIcon>

namespace meterlist {

QIcon ConnectedRowIcon();
QIcon IdleRowIcon();
// A blank of the same size, so rows without an icon line up with the others.
QIcon NoRowIcon();

} // namespace meterlist
