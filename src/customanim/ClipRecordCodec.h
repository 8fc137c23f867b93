#pragma once
// The MessagePack form of each span record, shared by ClipBytes and TrackPayloads (used by them only).
#include "customanim/AnimSpans.h"
#include "customanim/ClipMsgPack.h"

namespace game::ClipRecordCodec {

void Write(ClipMsgPack::Writer& w, const AngleAnimData& span);
void Write(ClipMsgPack::Writer& w, const FlipAnimData& span);
void Write(ClipMsgPack::Writer& w, const SpeechAnimData& span);
// False for anything but a well-formed map, or a span whose tick divisor is not positive.
bool Read(const msgpack::object& o, AngleAnimData& out);
bool Read(const msgpack::object& o, FlipAnimData& out);
bool Read(const msgpack::object& o, SpeechAnimData& out);

}  // namespace game::ClipRecordCodec
