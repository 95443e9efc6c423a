/*
 * Allocates the registry on the heap, so delegates destroyed at exit can still unregister.
 */
#include "social/FBSocialObject.h"

FBSocialObject* FBSocialObject::sharedInstance() {
    static FBSocialObject* instance = new FBSocialObject();
    return instance;
}
