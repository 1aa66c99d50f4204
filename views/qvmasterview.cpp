#include "views/qvmasterview.h"

QVMasterView::~QVMasterView() = default;
