# The car-art and promotion addresses are build settings on a fixed loopback port, so the cases that
# serve it must not overlap: let ctest run them one at a time instead of having them wait on a lock.
set(extra_test_properties RESOURCE_LOCK torvalo_loopback_8765)
