#include "views/qvview.h"

QVView::~QVView() = default;
