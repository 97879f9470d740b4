/*
 * Turns the raw operands of the dialogs into settings within their ranges, without calling the
 * host. message_box_setup checks the numbers and cuts the caption. file_dialog_setup splits the
 * initial name into folder, name and extension, pairs the lines of descriptions and masks into
 * filters and looks for a filter that has the extension. Without a match, the first filter with a
 * plain extension decides.
 */
#include "window/dialog_setup.h"

#include <algorithm>

#include "library/code_page_text.h"
#include "library/file_names.h"
#include "library/text.h"
#include "library/text_ops.h"

namespace kv {

namespace {

// The lines of a text as text_line counts them: separated by CR LF, no
// line after a final CR LF, none in the empty text.
std::vector<std::string_view> lines_of(std::string_view text) {
    // Empty lines inside the text are kept, so that names and masks stay paired by index. The
    // views point into the bytes behind `text`, which have to outlive them.
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// The search key and the masks both pass through here, so extensions compare without regard to
// case.
std::string upper(std::string_view bytes) {
    TextHandle text(bytes);
    text_upper(text);
    return std::string(text.view());
}

// The mask as a filter keeps it: trimmed, without leading and trailing
// semicolons, without blanks; "*.*" when nothing is left.
std::string clean_mask(std::string_view line) {
    std::string mask = trim_blanks(line);
    mask.erase(std::remove(mask.begin(), mask.end(), ' '), mask.end());
    const size_t first = mask.find_first_not_of(';');
    if (first == std::string::npos) return "*.*";
    // Semicolons between masks stay: "; *.txt; *.log;" becomes "*.txt;*.log". The return above
    // keeps npos out of this substr, which would throw.
    mask = mask.substr(first, mask.find_last_not_of(';') - first + 1);
    return mask;
}

// The first extension of a mask: behind its first '.' up to the next ';'.
std::string first_extension(const std::string& mask) {
    const size_t dot = mask.find('.');
    if (dot == std::string::npos) return {};
    const size_t end = mask.find(';', dot);
    // "*.txt;*.log" gives "txt", and "*.tar.gz" gives "tar.gz".
    return mask.substr(dot + 1, end == std::string::npos ? std::string::npos : end - dot - 1);
}

}  // namespace

MessageBoxSetup message_box_setup(std::string_view caption, int64_t buttons, int64_t icon,
                                  int64_t default_button) {
    MessageBoxSetup s;
    s.caption = std::string(caption.substr(0, caption.find('\r')));
    s.buttons = buttons >= 0 && buttons <= 5 ? static_cast<ButtonSet>(buttons) : ButtonSet::ok;
    s.icon = icon >= 0 && icon <= 4 ? static_cast<DialogIcon>(icon) : DialogIcon::none;
    const auto count = static_cast<int64_t>(buttons_of(s.buttons).size());
    // With a set of three buttons, 0 becomes 1 and 7 becomes 3.
    s.default_button = static_cast<int32_t>(std::clamp<int64_t>(default_button, 1, count));
    return s;
}

FileDialogSetup file_dialog_setup(std::string_view given_name, std::string_view filter_names,
                                  std::string_view filter_masks, std::string_view all_files) {
    FileDialogSetup s;
    TextHandle stripped(trim_blanks(given_name));
    text_strip_file_name_chars(stripped, 0);
    std::string name(stripped.view());

    // The folder: up to the last '\' (kept for a root), else up to a drive's ':'.
    const size_t slash = name.rfind('\\');
    if (slash == std::string::npos) {
        const size_t colon = name.find(':');
        if (colon != std::string::npos) {
            s.initial_directory = name.substr(0, colon + 1);
            name.erase(0, colon + 1);
        }
    } else {
        // A root keeps its '\', because C: alone means the current folder of that drive: C:\a.txt
        // opens in C:\, but C:\data\a.txt in C:\data.
        const bool root = slash == 0 || (slash == 2 && name[1] == ':');
        s.initial_directory = name.substr(0, root ? slash + 1 : slash);
        name.erase(0, slash + 1);
    }

    // The extension of the name, unless it is a pattern.
    std::string search_key;
    if (const size_t dot = name.find('.'); dot != std::string::npos) {
        // The first dot splits, so a.tar.gz gives the name "a" and the extension "tar.gz".
        std::string extension = name.substr(dot + 1);
        name.erase(dot);
        if (extension.find('*') == std::string::npos) s.default_extension = extension;
    }
    // The dot and the ';' around the extension make only a whole one match: ".TXT;" is found in
    // "*.TXT;" but not in "*.TXTX;".
    if (!s.default_extension.empty()) search_key = "." + upper(s.default_extension) + ";";
    s.file_name = name;

    const std::vector<std::string_view> names = lines_of(filter_names);
    const std::vector<std::string_view> masks = lines_of(filter_masks);
    // The shorter list is filled up with empty entries, and two empty lists still give one filter,
    // for *.*.
    const size_t count = std::max<size_t>({names.size(), masks.size(), 1});
    int32_t candidate = 0;
    std::string candidate_extension;
    for (size_t i = 0; i < count; ++i) {
        const auto number = static_cast<int32_t>(i + 1);
        FileFilter filter;
        filter.description = trim_blanks(i < names.size() ? names[i] : std::string_view());
        if (filter.description.empty()) filter.description = std::string(all_files) + " (*.*)";
        filter.masks = clean_mask(i < masks.size() ? masks[i] : std::string_view());
        // The candidate is the first filter whose first extension has no '*'. If the name gave no
        // extension, it also supplies the default and the key, so the test below matches this very
        // filter.
        if (!candidate) {
            const std::string extension = first_extension(filter.masks);
            if (!extension.empty() && extension.find('*') == std::string::npos) {
                candidate = number;
                candidate_extension = extension;
                if (s.default_extension.empty()) {
                    s.default_extension = extension;
                    search_key = "." + upper(extension) + ";";
                }
            }
        }
        // The loop runs on after a match, so the last matching filter is the one chosen.
        if (!search_key.empty() &&
            (upper(filter.masks) + ";").find(search_key) != std::string::npos)
            s.filter_index = number;
        s.filters.push_back(std::move(filter));
    }
    // Name report.foo with the single mask *.txt ends up here: the default extension becomes txt
    // and the index 1. With *.* alone there is no candidate, and the index stays 0.
    if (!s.filter_index) {
        if (candidate) {
            s.default_extension = candidate_extension;
            s.filter_index = candidate;
        } else {
            s.default_extension.clear();
        }
    }
    return s;
}

}  // namespace kv
