/*
 * Builds a plain QObject under the given parent, without further state.
 */
#include "dock/model/FileConversionModel.h"

namespace pierlane {

FileConversionModel::FileConversionModel(QObject* parent)
    : QObject(parent)
{
}

} // namespace pierlane
