/*
 * Puts into words whether a picture's rows could all be read, with an empty text for no damage
 * found. Both the decoder's record and the row iterator's failure are consulted, so the answer
 * counts only after the rows were read. DecodeAndCheck does that reading itself and then asks
 * DamageOf.
 */
#include "image_damage.h"

#include "image_rows.h"
#include "image_session.h"

#include "tessa/codec/decode_damage.h"
#include "tessa/rows/row_provider.h"
#include "tessa/session/exceptions.h"

#include <memory>

namespace zeltool {

namespace {

std::string Truncated(int64_t after, int64_t of) {
    return "truncated after row " + std::to_string(after) + " of " + std::to_string(of);
}

}  // namespace

std::string DamageOf(Tessa::FileReadDescriptorImp& source, const ProviderRowIterator* rows) {
    Tessa::Size size;
    source.getSize(size);
    // The frame's own record goes first; a frame that keeps none leaves the answer to the
    // iterator.
    if (auto* frame = dynamic_cast<const Tessa::DecodeDamageInterface*>(&source.frame())) {
        const Tessa::DecodeDamage& damage = frame->decodeDamage();
        if (damage.damaged())
            return Truncated(damage.rowsIntact(), size.height);
    }
    // The iterator may be null, and a negative failedAfter means no row failed.
    if (rows && rows->failedAfter() >= 0)
        return Truncated(rows->failedAfter(), rows->numRows()) +
               (rows->failure().empty() ? "" : " (" + rows->failure() + ")");
    return "";
}

std::string DecodeAndCheck(Tessa::FileReadDescriptorImp& source) {
    std::unique_ptr<Tessa::RowProviderInterface> provider;
    try {
        provider.reset(source.createRowProvider());
    } catch (Tessa::TESSAException* e) {
        return "its rows cannot be read: " + TakeMessage(e);
    }
    if (!provider)
        return "no rows can be read from it";
    ProviderRowIterator rows(std::move(provider));
    Tessa::DataBuffer row(rows.rowBytes());
    rows.start();
    // Counts from 1 because start() comes first: four rows take three next() calls.
    for (int32_t y = 1; y < rows.numRows() && rows.failedAfter() < 0; ++y)
        rows.next();
    rows.finish();
    return DamageOf(source, &rows);
}

}  // namespace zeltool
