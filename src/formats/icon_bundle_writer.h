// Writing layered macOS icons (.icon bundles): a folder holding icon.json and an Assets folder
// of layer files, laid out as the authoring tool lays them out (keys of every object in ASCII
// order, "key" : value, two spaces of indent, colours as "srgb:r,g,b,a" with five decimals, no
// newline at the end), using only keys and values that bundles made by that tool hold.
#pragma once

#include <optional>
#include <string>

#include "core/bitmap.h"
#include "core/icon_set.h"
#include "formats/file_formats.h"

namespace vexilo::formats {

// The icon.json text of a bundle of one layer, `layer` in Assets/, that is `layerSide` points
// across and is scaled to cover the 1024-point canvas; its group hidden in the dark appearance
// when there is a `darkLayer` (a second group, shown only in the dark appearance). The fill
// under the layers: `fill`'s colour, or none.
std::string iconBundleJson(const std::string& layer, double layerSide, const std::optional<std::string>& darkLayer,
                           double darkSide, std::optional<core::Bgra> fill);

// The bundle at `request.path`: the drawing as Assets/icon.svg when there is one, else the
// board's largest picture as Assets/icon.png; the dark family's largest picture as
// Assets/icon-dark.png. Refused when there is no picture at all.
Encoded iconBundleFiles(const core::IconSet& board, const EncodeRequest& request);

}  // namespace vexilo::formats
