#pragma once
// The two small row icons of the picker: the connected meter and an idle one.
#include <QIcon>

namespace meterlist {

QIcon ConnectedRowIcon();
QIcon IdleRowIcon();

} // namespace meterlist
