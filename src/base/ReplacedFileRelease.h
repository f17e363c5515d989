#pragma once
// The earlier file of a replacement is held open until the replacement has its name, and its
// descriptor is then closed on a thread of its own, so that the freeing of its blocks is not
// waited for (DataFileRewrite.cpp).

// The closes of such descriptors that have not returned yet; 0 once every one has.
int BlockReleasesUnderWay();
