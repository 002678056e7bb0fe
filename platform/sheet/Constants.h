#pragma once
// Constants of the published spreadsheet object model that callers pass.
namespace sheet {

// Alignment
constexpr int xlCenter = -4108;
constexpr int xlTop = -4160;
constexpr int xlBottom = -4107;

// Chart types
constexpr int xlLine = 4;
constexpr int xlLineMarkers = 65;

// Axes
constexpr int xlCategory = 1;
constexpr int xlValue = 2;
constexpr int xlPrimary = 1;
constexpr int xlSecondary = 2;
constexpr int xlAutomatic = -4105;   // category type
constexpr int xlCategoryScale = 2;
constexpr int xlTimeScale = 3;
constexpr int xlTickLabelPositionLow = -4134;
constexpr int xlTickLabelPositionNextToAxis = 4;
constexpr int xlTickLabelPositionHigh = -4127;
constexpr int xlTickLabelPositionNone = -4142;

// Chart placement
constexpr int xlLocationAsNewSheet = 1;
constexpr int xlLocationAsObject = 2;

// Shape types
constexpr int msoChart = 3;
constexpr int msoFormControl = 8;

// Form control kinds (Shapes.AddFormControl)
constexpr int xlScrollBar = 8;

// Sheet limits
constexpr int kMaxRows = 1048576;
constexpr int kMaxColumns = 16384;

}  // namespace sheet
