// The one source of a precompiled header's donor target (see caddow_pch in
// CaddowBuild.cmake): the header is built for it, and every target of its
// kind reuses that build.
