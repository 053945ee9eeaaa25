// The bundle builder: runs the game's graphical resource manager with the
// bundle-building switch on over the compiled-in catalogue, so that every
// model, bitmap and full-screen picture row is prepared from its own file
// exactly as the section loader expects it, and saves each section's graph
// set as "demo/bundles/BundleNN.zuv" in the working folder.
//
// The manager runs over a render-services record without a device: the
// renderer's compile and resolve actions, made by class id and given no
// device, do nothing to the graphs but read the effect files, so that the
// entries carry no device objects; the game's section loader compiles and
// resolves them on its own device. Rows that share a file name within a
// section share one entry, as the catalogue has them.
#pragma once

#include <string>

// The section numbers written, in order; false with a message when a row
// cannot be prepared or a bundle cannot be written.
bool WriteBundles(std::string* error);
