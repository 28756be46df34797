#pragma once

#include "platform/Picture.h"

#include <string>

namespace quorvik::icons {

// The icon files made from the traffic light's description (platform/TrafficLight.h), byte for
// byte the same on every run, so that the committed files can be checked against it.

// A 16-colour Windows icon with the picture's 32 by 32 and 16 by 16 images: the executable's icon.
std::string IcoFile(platform::Picture picture);

// The picture as drawn at 32 by 32, as shapes that scale: the menu's icon.
std::string SvgFile(platform::Picture picture);

} // namespace quorvik::icons
