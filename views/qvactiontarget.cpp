#include "views/qvactiontarget.h"

QVActionTarget::~QVActionTarget() = default;
