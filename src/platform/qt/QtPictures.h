#pragma once

#include "platform/Picture.h"

#include <QIcon>

namespace quorvik::qt {

// The traffic-light pictures (platform/TrafficLight.h), each with a 32x32 and a 16x16 image.
// Picture::None gives an empty icon.
QIcon IconFor(platform::Picture picture);

} // namespace quorvik::qt
