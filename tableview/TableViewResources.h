#pragma once
// Resource ids of the table-view framework.
#define IDP_SHOW_LATEST 1005  // PNG: the toolbar's "always show latest row" glyph (16 x 16)
