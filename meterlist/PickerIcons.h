#pragma once
// The two small row icons of the picker: the connected meter and an idle one.
#include <QIcon>

#include <vector>

namespace meterlist {

QIcon ConnectedRowIcon();
QIcon IdleRowIcon();
// A blank of the same size, so rows without an icon line up with the others.
QIcon NoRowIcon();

// An image list as the list view takes it: picture k (from 1) is element k - 1.
using ImageList = std::vector<QIcon>;
// The small icons of the rows: 1 the connected meter, 2 an idle one.
ImageList SmallRowIcons();
// Picture `index` (from 1) of `list`; the blank for 0 or an index it lacks.
QIcon ImageListPicture(const ImageList& list, int index);

} // namespace meterlist
