# From the substitute host's shared library.
add_library(excel_callbacks INTERFACE)
target_link_libraries(excel_callbacks INTERFACE substitute_host)
