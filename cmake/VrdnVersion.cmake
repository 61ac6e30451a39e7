# vrdn_version_table(target [...]): the per-module version table that the
# utility library's VersionInfo reads. Filled in with the utility library.
function(vrdn_version_table target)
endfunction()
