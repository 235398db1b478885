// The framing of the helper-process connection: each message is a dictionary, sent as a
// 4-byte big-endian length followed by the dictionary's keyed archive (so objects of the
// archivable classes travel by copy). Both ends use it.
//
// Messages: {"message": "connectClient"} from the helper once it has connected; requests
// {"message": <"helperTaskName" | "className:selectorName:" | "loadFrameworkPath">, "id": n, ...}
// to the helper, which answers each with {"message": "reply", "id": n, "value": <object>}
// (no "value" for nil).
#pragma once

#include "Core/Value.h"

#include <QByteArray>

#include <vector>

namespace LMTaskChannel {

// A frame larger than this is taken for a damaged stream.
inline constexpr qsizetype kMaxFrameBytes = 64 * 1024 * 1024;

QByteArray frame(const pf::ValueDictionary& message);
// Takes the whole frames off the front of the buffer; false when the stream is damaged (too
// large a frame, or one that is no archived dictionary).
bool takeMessages(QByteArray& buffer, std::vector<pf::ValueDictionary>& messages);

} // namespace LMTaskChannel
