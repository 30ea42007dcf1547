#pragma once

// Talvern's offer for a missing SMS library: "파일 내려 받기" from the download server named in
// talvern.ini; the library is kept only when signed by a trusted key.
namespace LibraryDownload {
void install();
}
