// libtorvalo is assembled from the static libraries; this file only gives the target a source.
