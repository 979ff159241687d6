#pragma once

#include "imaging/picture.h"

namespace folvane {

// Turns a picture stored with the given EXIF orientation the way the camera was held:
// 1 leaves it, 2 mirrors it, 3 turns it by 180 degrees, 4 flips it upside down,
// 5 transposes it, 6 turns it 90 degrees clockwise, 7 transverses it and 8 turns it
// 270 degrees clockwise. 5 to 8 swap width and height. Other values leave it.
void OrientUpright(Picture& picture, int orientation);

}  // namespace folvane
