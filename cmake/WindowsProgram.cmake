# Settings every shipped Windows program of the project carries.
function(configure_windows_program target)
endfunction()
