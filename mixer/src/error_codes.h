#pragma once
// The facade's errors: every engine failure comes out as an Error whose code is read from its
// message, the text left as it is.

#include <string_view>
#include <utility>

#include "conversion.h"
#include "sonomerge/mixer.h"

namespace sonomerge::detail {

Errc CodeOf(std::string_view message);

// Runs an engine call and turns its failure into an Error.
template <typename Call>
decltype(auto) Engine(Call&& call) {
    try {
        return std::forward<Call>(call)();
    } catch (const Error&) {
        throw;
    } catch (const NothingConverted& failure) {
        throw Error(Errc::BadWave, failure.what());  // the memory message, but no memory ran out
    } catch (const ESonomergeError& failure) {
        throw Error(CodeOf(failure.what()), failure.what());
    }
}

}  // namespace sonomerge::detail
