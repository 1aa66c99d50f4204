#include "views/qvslaveview.h"

QVSlaveView::~QVSlaveView() = default;
