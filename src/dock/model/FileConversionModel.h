#pragma once

#include <QObject>

namespace pierlane {

// The model behind the per-file conversions the notch and the file shelf offer.
class FileConversionModel : public QObject {
    Q_OBJECT

public:
    explicit FileConversionModel(QObject* parent = nullptr);
};

} // namespace pierlane
